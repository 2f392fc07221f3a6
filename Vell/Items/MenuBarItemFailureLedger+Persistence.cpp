#include "Vell/Items/MenuBarItemFailureLedger.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Defaults/PlistValueConversion.h"
#include "Platform/Defaults/ReferenceDate.h"
#include "Vell/Foundation/BundleProperties.h"

#include <exception>

namespace vell {

namespace {

// Raised when the rule for what counts as unresponsive changes, so marks made under the old rule go.
constexpr int kRuleVersion = 2;

std::string_view marksKey() { return Defaults::rawValue(Defaults::Key::unresponsiveMenuBarItems); }
std::string_view marksBuildKey() { return Defaults::rawValue(Defaults::Key::unresponsiveMenuBarItemsBuild); }

std::string buildTextOf(const Bundle& bundle) {
    return buildString(bundle).value_or("unknown") + "/rule" + std::to_string(kRuleVersion);
}

}  // namespace

MenuBarItemFailureLedger::MenuBarItemFailureLedger(UserDefaults& defaults, const Bundle& bundle, DiagLog log)
    : defaults_(defaults), buildText_(buildTextOf(bundle)), log_(std::move(log)) {
    requireMainActor();
    loadMarks();
}

void MenuBarItemFailureLedger::loadMarks() {
    const auto storedBuild = defaults_.stringValue(marksBuildKey());
    if (storedBuild == buildText_) {
        if (readStoredMarks()) persist();
        return;
    }
    log_.info("Build changed (" + storedBuild.value_or("none") + " -> " + buildText_ +
              "); dropping persisted failure marks");
    persist();
}

bool MenuBarItemFailureLedger::readStoredMarks() {
    const auto stored = defaults_.dictionaryValue(marksKey());
    if (!stored) return false;
    std::map<std::string, WallInstant, std::less<>> marks;
    bool leftOut = false;
    for (const auto& [identifier, value] : *stored) {
        const auto seconds = asReal(value);
        if (!seconds) return false;
        const auto date = dateFromSecondsSinceReferenceDate(*seconds);
        if (date && !hasExpired(*date)) {
            marks.emplace(identifier, *date);
        } else {
            leftOut = true;
        }
    }
    markDates_ = std::move(marks);
    return leftOut;
}

// A settings file that cannot be written, or an identifier it cannot hold (text that is not UTF-8), must not take
// the caller down with it: the marks still hold for this process, and the next change tries again.
void MenuBarItemFailureLedger::persist() {
    try {
        const bool buildStored = defaults_.set(marksBuildKey(), buildText_);
        PlistDictionary marks;
        for (const auto& [identifier, date] : markDates_) {
            marks.emplace(identifier, secondsSinceReferenceDate(date));
        }
        const bool marksStored = marks.empty() ? defaults_.remove(marksKey()) : defaults_.set(marksKey(), std::move(marks));
        if (!buildStored || !marksStored) {
            log_.error("Could not save failure marks: " + defaults_.writeFailure().value().message);
        }
    } catch (const std::exception& failure) {
        log_.error(std::string("Could not save failure marks: ") + failure.what());
    }
}

}  // namespace vell
