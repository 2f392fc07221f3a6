/*
 * Builds a simulated world in which the service process is trusted, and hands tests a PID cache to
 * query, with helpers that launch applications, fetch window records and count log lines.
 * makeCache() or startCache() must run before recordFor(), which reads through the cache pointer.
 * The two counters go through messages(), so they see one category at a time and depend on the
 * exact wording of the lines.
 */
#include "tests/Pellis/SourcePIDCacheFixture.h"

#include "Shared/Lorvick/UIElement.h"
#include "tests/Support/TestDiagnosticEnvironment.h"

#include <algorithm>
#include <stdexcept>

namespace vell::test {

namespace {

DiagnosticEnvironment serviceEnvironment() {
    auto environment = testDiagnosticEnvironment("Pellis");
    environment.subsystem = "com.dravik.Vell.Pellis";
    return environment;
}

}  // namespace

SourcePIDCacheTest::SourcePIDCacheTest() : logger(DiagnosticLogger::create(serviceEnvironment())) {
    world.setAccessibilityTrusted(kServiceBundleIdentifier, true);
    lorvick::UIElement::setDefaultMessagingTimeout(1);
}

SourcePIDCacheTest::~SourcePIDCacheTest() {
    // The cache is destroyed while the timeout it ran under still holds. The default is then put
    // back to 0, because it is set through a static call and would outlast this fixture.
    cache.reset();
    lorvick::UIElement::setDefaultMessagingTimeout(0);
}

Pellis::SourcePIDCache& SourcePIDCacheTest::makeCache() {
    // A second call builds the new cache before the assignment destroys the old one; reset the
    // pointer first where the two must not overlap.
    cache = Pellis::SourcePIDCache::create({bridging, workspace, probeStore, loop}, DiagLog("SourcePIDCache", logger));
    return *cache;
}

Pellis::SourcePIDCache& SourcePIDCacheTest::startCache() {
    makeCache().startObservers();
    settle();
    return *cache;
}

sim::Pid SourcePIDCacheTest::launchWithItems(const std::string& bundleIdentifier,
                                             const std::vector<std::string>& autosaveNames) {
    sim::ApplicationDescription description;
    description.bundleIdentifier = bundleIdentifier;
    // The name is the part after the last dot, so "com.example.app" gives "app"; without a dot,
    // npos + 1 wraps to 0 and the whole identifier is kept.
    description.name = bundleIdentifier.substr(bundleIdentifier.rfind('.') + 1);
    description.activationPolicy = ActivationPolicy::accessory;
    const sim::Pid pid = world.launch(description);
    for (const auto& name : autosaveNames) addItem(pid, name);
    settle();
    return pid;
}

WindowInfo SourcePIDCacheTest::recordOf(sim::StatusItemID item) const {
    const auto record = WindowInfo::fromWindowID(bridging, windowOf(item).number);
    if (!record) throw std::runtime_error("the item's window has no record");
    return *record;
}

std::shared_ptr<Pellis::CachedApplication> SourcePIDCacheTest::recordFor(sim::Pid pid) const {
    for (const auto& record : cache->applications()) {
        if (record->pid() == pid) return record;
    }
    throw std::runtime_error("no record of process " + std::to_string(pid));
}

std::size_t SourcePIDCacheTest::countOf(const std::string& message, const std::string& category) const {
    const auto all = messages(category);
    return static_cast<std::size_t>(std::count(all.begin(), all.end(), message));
}

std::size_t SourcePIDCacheTest::countStartingWith(const std::string& prefix, const std::string& category) const {
    const auto all = messages(category);
    return static_cast<std::size_t>(
        std::count_if(all.begin(), all.end(), [&](const std::string& line) { return line.starts_with(prefix); }));
}

}  // namespace vell::test
