#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Concurrency/TaskSet.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/ItemManager/Common/MoveDestination.h"
#include "Vell/ItemManager/MoveFailureDiagnosticReport.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace vell {

class DiagnosticLogger;
class MenuBarItemReader;
class Platform;
class UserNotifications;

// Tells the user of failed automatic moves: a diagnostic report in the "Diagnostics" folder of the log folder for
// each, and the failure presented (an alert on the visible settings window, else a notification) unless the
// item's failure was presented less than 600 s ago or any item's less than 30 s ago. Expected failures leave
// nothing. Owned by the item manager. Main thread only.
class MoveFailureReporter {
public:
    // What the reporter takes from its owner, all of which outlive it.
    struct Dependencies {
        Platform& platform;
        MenuBarItemReader& reader;
        DiagLog log;
        // Where failures are presented when no settings window shows; none until the application is set up, and
        // until then nothing is reported.
        std::function<UserNotifications*()> notifications;
        // The report of a failure: the live state read at the failure and the item manager's state now.
        std::function<MoveFailureDiagnosticReport(const MoveFailureDiagnosticReport::Failure&,
                                                  const MoveFailureDiagnosticReport::LiveState&,
                                                  const DiagnosticLogger&)>
            assembleReport;
    };

    explicit MoveFailureReporter(Dependencies dependencies);
    MoveFailureReporter(const MoveFailureReporter&) = delete;
    MoveFailureReporter& operator=(const MoveFailureReporter&) = delete;

    // Reports a failed automatic move, asked for by the feature `requester` names. Never throws.
    Task<void> report(MenuBarItem item, std::optional<MoveDestination> destination,
                      std::optional<MenuBarSectionName> expectedSection, std::exception_ptr error,
                      std::string requester);
    // The same for a caller that must not wait: nothing when the calling task is cancelled or the failure is
    // expected; otherwise a task on the main run loop reports it while the reporter lives.
    void reportDetached(MenuBarItem item, std::optional<MoveDestination> destination,
                        std::optional<MenuBarSectionName> expectedSection, std::exception_ptr error,
                        std::string requester);
    // Whether the failure is never reported: a cancelled task, and the move errors that need no one's attention.
    static bool isExpectedFailure(const std::exception_ptr& error);

    // Whether a failure is presented now, or held back because this item's or another item's failure was.
    enum class Presentation { present, heldBackForItem, heldBackForAnother };

private:
    // The report written and the failure presented as decided, in a task of the reporter's own.
    Task<void> writeAndPresent(MoveFailureDiagnosticReport::Failure failure, Presentation kind, Duration interval,
                               std::string requester);
    Task<void> reportUnlessCancelled(MenuBarItem item, std::optional<MoveDestination> destination,
                                     std::optional<MenuBarSectionName> expectedSection, std::exception_ptr error,
                                     std::string requester);
    void present(const MenuBarItem& item, const std::exception_ptr& error, const MoveFailureDiagnosticReport& report,
                 const std::optional<std::filesystem::path>& reportFile);
    Task<void> requestNotificationAuthorization();

    Platform& platform_;
    MenuBarItemReader& reader_;
    const DiagLog log_;
    std::function<UserNotifications*()> notifications_;
    std::function<MoveFailureDiagnosticReport(const MoveFailureDiagnosticReport::Failure&,
                                              const MoveFailureDiagnosticReport::LiveState&, const DiagnosticLogger&)>
        assembleReport_;

    // When a failure was last presented: per item, by its normalised identifier, and of any item. Only ever set.
    std::map<std::string, ContinuousInstant> presentedAt_;
    std::optional<ContinuousInstant> lastPresentedAt_;
    // The reports under way; those left when the reporter goes are cancelled and stop before touching it.
    TaskSet tasks_;
};

}  // namespace vell
