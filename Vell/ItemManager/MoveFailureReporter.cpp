/*
 * Filters the failures of automatic moves, saves a report for those that count and shows some of
 * them to the user. A failure enters through report(), or through reportDetached(), which runs
 * report() in a task of its own. report() decides from the two presentation stamps, updates them
 * before any wait, then hands the slow part to writeAndPresent(): read the live state, write the
 * file, and show the failure or log that it was held back. Tasks are kept in tasks_, so after a
 * wait or a late start the code tests for cancellation before it touches a member.
 */
#include "Vell/ItemManager/MoveFailureReporter.h"

#include "Platform/AppKit/Alert.h"
#include "Platform/Bundle/LocalizedFormat.h"
#include "Platform/Bundle/StringCatalog.h"
#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Host/Host.h"
#include "Platform/Notifications/UserNotificationCenter.h"
#include "Platform/Platform.h"
#include "Shared/Diagnostics/DiagnosticLogger.h"
#include "Vell/Foundation/UserNotifications.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/Items/MenuBarItemReader.h"
#include "Vell/Windowing/ApplicationWindows.h"

#include <algorithm>

namespace vell {

namespace {

// Silences one item for ten minutes after its failure was presented, while the shorter window
// below spaces out failures of different items.
constexpr Duration kItemPresentationWindow = std::chrono::seconds(600);
constexpr Duration kPresentationWindow = std::chrono::seconds(30);
constexpr std::string_view kReportFolderName = "Diagnostics";
constexpr std::string_view kSettingsWindowIdentifier = "SettingsWindow";
constexpr std::string_view kNotificationIdentifier = "MoveFailed";
constexpr std::string_view kReportPathKey = "reportPath";

// Whether a failure is presented now, or held back because this item's or another item's failure was presented
// `interval` ago.
struct PresentationDecision {
    MoveFailureReporter::Presentation kind = MoveFailureReporter::Presentation::present;
    Duration interval{};
};

// Both windows are strict, and a negative interval (the clock went back) lies inside them.
PresentationDecision decidePresentation(const std::optional<ContinuousInstant>& itemStamp,
                                        const std::optional<ContinuousInstant>& lastStamp, ContinuousInstant now) {
    using Kind = MoveFailureReporter::Presentation;
    // The item's own window is tested first and so names the reason when both apply. With the item
    // presented 700 s ago and another 10 s ago, the first test fails and the result is
    // heldBackForAnother with 10 s; at exactly 30 s the failure is presented.
    if (itemStamp && now - *itemStamp < kItemPresentationWindow) return {Kind::heldBackForItem, now - *itemStamp};
    if (lastStamp && now - *lastStamp < kPresentationWindow) return {Kind::heldBackForAnother, now - *lastStamp};
    return {};
}

// Cuts fractions off and raises a negative interval to zero for the log lines: 29.9 s gives "29",
// and -5 s after a clock change gives "0".
std::string wholeSeconds(Duration interval) {
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(std::max(interval, Duration::zero())).count());
}

// The kind decides alone, except for itemNotMovable, where the item does. A kind not listed falls
// to the default and is reported.
bool isExpectedEventError(const EventError& error) {
    using Kind = EventError::Kind;
    switch (error.kind()) {
        case Kind::missingItemBounds:
        case Kind::missingDestinationBounds:
        case Kind::menuTrackingActive:
        case Kind::staleDestination:
        case Kind::inputPauseTimedOut:
        case Kind::moveSuperseded:
        case Kind::moveEngineBusy:
        case Kind::unsafeMovePath:
            return true;
        case Kind::itemNotMovable: {
            // A Control Center slot that shows no source process this cycle cannot be told apart yet; one of the
            // fixed immovable items is reported, since moving it at all is a fault.
            if (!error.item()) return false;
            const MenuBarItemTag& tag = error.item()->tag;
            const auto& immovable = MenuBarItemTag::immovableTags();
            const bool isStaticallyImmovable = std::any_of(immovable.begin(), immovable.end(), [&](const auto& fixed) {
                return fixed.namespace_ == tag.namespace_ && fixed.title == tag.title;
            });
            // All three must hold: once the slot has a source process it can be told apart, and
            // its failure is reported.
            return !isStaticallyImmovable && tag.isControlCenterGenericItem() && !error.item()->sourcePID;
        }
        default:
            return false;
    }
}

// The path with the user's home folder written as "~".
std::string abbreviatingHome(Host& host, const std::filesystem::path& path) {
    const std::string text = path.string();
    const std::string home = host.currentUser().homeDirectory;
    if (home.empty() || home == UserAccount::kUnknown || !text.starts_with(home)) return text;
    // Guards against a folder that merely begins with the same letters: with home "/Users/me",
    // "/Users/me2/Logs" stays whole, "/Users/me/Logs" becomes "~/Logs" and the home folder itself
    // becomes "~".
    if (text.size() > home.size() && text[home.size()] != '/') return text;
    return "~" + text.substr(home.size());
}

// The parts that are not empty, joined by ". ".
std::string joinedSentences(const std::vector<std::string>& parts) {
    std::string joined;
    for (const std::string& part : parts) {
        if (part.empty()) continue;
        // The separator goes in only once something is written, so an empty first part leaves no
        // leading ". ", and nothing is added after the last part.
        if (!joined.empty()) joined += ". ";
        joined += part;
    }
    return joined;
}

}  // namespace

MoveFailureReporter::MoveFailureReporter(Dependencies dependencies)
    : platform_(dependencies.platform),
      reader_(dependencies.reader),
      log_(std::move(dependencies.log)),
      notifications_(std::move(dependencies.notifications)),
      assembleReport_(std::move(dependencies.assembleReport)) {}

bool MoveFailureReporter::isExpectedFailure(const std::exception_ptr& error) {
    try {
        // Rethrowing is the way to learn the type behind the pointer; it must not be null, as
        // rethrowing a null exception_ptr is undefined.
        std::rethrow_exception(error);
    } catch (const CancellationError&) {
        return true;
    } catch (const EventError& eventError) {
        return isExpectedEventError(eventError);
    } catch (...) {
        return false;
    }
}

Task<void> MoveFailureReporter::report(MenuBarItem item, std::optional<MoveDestination> destination,
                                       std::optional<MenuBarSectionName> expectedSection, std::exception_ptr error,
                                       std::string requester) {
    requireMainActor();
    if (isTaskCancelled()) co_return;
    if (!notifications_()) co_return;
    const bool isExpected = isExpectedFailure(error);
    const std::string key = MenuBarItemTag::normalizedIdentifier(item.tag.tagIdentifier());
    const ContinuousInstant now = ContinuousClock::now();
    const auto itemStamp = presentedAt_.contains(key) ? std::optional(presentedAt_.at(key)) : std::nullopt;
    const PresentationDecision decision = decidePresentation(itemStamp, lastPresentedAt_, now);
    // Leaves before the stamps are written, so an expected failure does not silence a real one
    // that follows.
    if (isExpected) co_return;
    if (decision.kind == Presentation::present) {
        // Stamped before the first wait, so a failure that arrives while this report is being
        // written already finds it. Held-back failures leave the stamps alone: after a
        // presentation at 0 s and another item's failure held back at 20 s, a third item's failure
        // at 35 s is presented.
        presentedAt_[key] = now;
        lastPresentedAt_ = now;
    }
    MoveFailureDiagnosticReport::Failure failure{std::move(item), std::move(destination), expectedSection, error,
                                                 "Automatic move requested by " + requester + "."};
    TaskHandle<void> reporting = startTask(
        RunLoop::main(), writeAndPresent(std::move(failure), decision.kind, decision.interval, std::move(requester)));
    // Taken before the handle is moved into tasks_, since the wait below needs it and the
    // moved-from handle can no longer give it.
    auto finished = reporting.value();
    tasks_.add(std::move(reporting));
    co_await finished;
}

Task<void> MoveFailureReporter::writeAndPresent(MoveFailureDiagnosticReport::Failure failure, Presentation kind,
                                                Duration interval, std::string requester) {
    const MenuBarItem& item = failure.item;
    // Holding the logger keeps it alive across the wait and gives the live-state read, the report
    // and the folder the same one.
    const std::shared_ptr<DiagnosticLogger> logger = log_.logger();
    const MoveFailureDiagnosticReport::LiveState live =
        co_await MoveFailureDiagnosticReport::readLiveState(reader_, logger);
    // A reporter that has gone cancelled this task; nothing of it may be touched then.
    if (isTaskCancelled() || !notifications_()) co_return;
    // No wait follows from here on, so present() relies on the check above when it uses
    // notifications_() without testing it.
    const MoveFailureDiagnosticReport report = assembleReport_(failure, live, *logger);

    std::optional<std::filesystem::path> reportFile;
    // A failed save is only logged. The file stays empty, and the failure is still presented if it
    // was due, without a path.
    try {
        reportFile = MoveFailureDiagnosticReport::writeAutomatically(report,
                                                                     logger->logDirectoryURL() / kReportFolderName);
    } catch (const std::exception& writeError) {
        log_.error("Could not save the diagnostic report for " + item.logDescription() + ": " + writeError.what());
    }
    const std::string reportName = reportFile ? reportFile->filename().string() : "not saved";

    switch (kind) {
        case Presentation::heldBackForAnother:
            log_.debug("Saved but did not present the failed " + requester + " move of " + item.logDescription() +
                       "; another failure was presented " + wholeSeconds(interval) + " s ago; report=" + reportName);
            break;
        case Presentation::heldBackForItem:
            log_.debug("Saved but did not present another failed " + requester + " move of " +
                       item.logDescription() + "; that item was presented " + wholeSeconds(interval) +
                       " s ago; report=" + reportName);
            break;
        case Presentation::present:
            log_.info("Presenting the failed " + requester + " move of " + item.logDescription() + ": " +
                      errorDescription(failure.error) + "; report=" + reportName);
            present(item, failure.error, report, reportFile);
            break;
    }
}

void MoveFailureReporter::present(const MenuBarItem& item, const std::exception_ptr& error,
                                  const MoveFailureDiagnosticReport& report,
                                  const std::optional<std::filesystem::path>& reportFile) {
    const std::string message = formatLocalized(localized("Couldn't move %@ right now."), item.displayName(reader_.workspace()));
    // No error of this program offers a user-facing description or recovery suggestion beyond its text.
    const std::string detail = errorDescription(error);
    if (QWidget* settingsWindow = visibleWindowWithIdentifier(kSettingsWindowIdentifier)) {
        Alert alert;
        alert.alertStyle = AlertStyle::warning;
        alert.messageText = message;
        alert.informativeText = detail;
        MoveFailureDiagnosticReport::presentSaveAlert(std::move(alert), settingsWindow, report, platform_.workspace());
        return;
    }
    // Runs on its own because this method cannot wait; the notification is added below without
    // knowing the answer.
    tasks_.add(startTask(RunLoop::main(), requestNotificationAuthorization()));
    UserNotificationRequest request{std::string(kNotificationIdentifier), message, detail, {}};
    if (reportFile) {
        // For a failure text of "Timed out" this gives a body such as "Timed out. A diagnostic
        // report was saved to ~/Logs/Diagnostics."; an empty text leaves just the second sentence.
        request.body = joinedSentences(
            {detail, "A diagnostic report was saved to " +
                         abbreviatingHome(platform_.host(), reportFile->parent_path()) + "."});
        request.userInfo.emplace(std::string(kReportPathKey), PlistValue(reportFile->string()));
    }
    notifications_()->add(request);
}

Task<void> MoveFailureReporter::requestNotificationAuthorization() {
    // Cancellation is tested first so that a task outliving the reporter does not call its
    // notifications_ member; after the wait nothing of the reporter is used.
    UserNotifications* const notifications = isTaskCancelled() ? nullptr : notifications_();
    if (notifications) co_await notifications->requestAuthorization();
}

void MoveFailureReporter::reportDetached(MenuBarItem item, std::optional<MoveDestination> destination,
                                         std::optional<MenuBarSectionName> expectedSection, std::exception_ptr error,
                                         std::string requester) {
    requireMainActor();
    if (isTaskCancelled() || isExpectedFailure(error)) return;
    tasks_.add(startTask(RunLoop::main(), reportUnlessCancelled(std::move(item), std::move(destination),
                                                                expectedSection, std::move(error),
                                                                std::move(requester))));
}

Task<void> MoveFailureReporter::reportUnlessCancelled(MenuBarItem item, std::optional<MoveDestination> destination,
                                                      std::optional<MenuBarSectionName> expectedSection,
                                                      std::exception_ptr error, std::string requester) {
    // Tests the new task, where reportDetached() tested the calling one: the reporter may go
    // between the start and the first run, and report() reads its members.
    if (isTaskCancelled()) co_return;
    co_await report(std::move(item), std::move(destination), expectedSection, std::move(error), std::move(requester));
}

}  // namespace vell
