/*
 * Turns the recorded window-server calls and captured log lines into short lists a test can
 * compare, and sets up faults and scripted replies under the same short call names. Both lists
 * hold what came since the last look: the link hands over its calls, while a count kept per
 * category does it for the log.
 */
#include "tests/Shared/WindowServer/WindowServerFixture.h"

#include <algorithm>

namespace vell::test {

namespace {

constexpr std::string_view kPrefix = "windowServer.";

std::string shortName(const RecordingLink::Call& call) {
    std::string name = call.method.starts_with(kPrefix) ? call.method.substr(kPrefix.size()) : call.method;
    if (call.args.contains("window")) return name + " " + call.args["window"].dump();
    // A list names its window only when it holds exactly one; with none or several the bare call
    // name stands.
    if (call.args.contains("windows") && call.args["windows"].size() == 1) return name + " " + call.args["windows"][0].dump();
    return name;
}

}  // namespace

std::vector<std::string> WindowServerFixture::calls() {
    std::vector<std::string> names;
    for (const auto& call : link.takeCalls()) names.push_back(shortName(call));
    return names;
}

std::vector<std::string> WindowServerFixture::logged(const std::string& category) {
    settle();
    auto entries = diagnostics.entries(category);
    std::size_t& seen = entriesSeen_[category];
    // The capture's list is cut by what was already returned: with 3 seen and 5 present, 2 remain
    // and the count becomes 5.
    entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(std::min(seen, entries.size())));
    seen += entries.size();
    return entries;
}

void WindowServerFixture::arm(const std::string& call, sim::FaultKind kind, std::int64_t target) {
    world.faults().arm(
        {.call = std::string(kPrefix) + call, .kind = kind, .errorCode = kInjectedError, .target = target});
}

void WindowServerFixture::script(const std::string& call, std::deque<std::optional<sim::Reply>> replies) {
    link.script(std::string(kPrefix) + call, std::move(replies));
}

WindowID WindowServerFixture::menuBarWindowOf(DisplayID display) const {
    for (const sim::WindowNumber number : world.windows().frontToBack()) {
        const sim::Window* window = world.windows().find(number);
        if (window->role == sim::WindowRole::menuBar && window->display == display) return number;
    }
    return 0;
}

}  // namespace vell::test
