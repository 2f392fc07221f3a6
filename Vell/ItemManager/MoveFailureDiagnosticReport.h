#pragma once

#include "Platform/AppKit/Alert.h"
#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Task.h"
#include "Shared/Diagnostics/LogTailSnapshot.h"
#include "Vell/ItemManager/Common/MoveDestination.h"
#include "Vell/ItemManager/ItemCache/ItemCache.h"
#include "Vell/ItemManager/Layout/SectionOrder.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QWidget;

namespace vell {

class Bridging;
class DiagnosticLogger;
class Host;
class MenuBarItemFailureLedger;
class MenuBarItemReader;
class Platform;
class Workspace;

// A plain-text report of one failed move of a menu-bar item, for an engineer to investigate: the build and the
// machine, the item and its destination, the item manager's state, the displays, the settings that steer moves,
// the cached and the live menu bar, the saved layout and the recent diagnostic log. The text is redacted of the
// user's names and home folder and opens with a note asking the user to review it before sharing it.
struct MoveFailureDiagnosticReport {
    // What the caller knows of the failure.
    struct Failure {
        MenuBarItem item;
        std::optional<MoveDestination> destination;
        std::optional<MenuBarSectionName> expectedSection;
        std::exception_ptr error;
        // Printed as is, even when empty.
        std::optional<std::string> note;
    };

    // What the report reads of the item manager as it is assembled; the references outlive the assembly.
    struct ManagerState {
        Platform& platform;
        const Bridging& bridging;
        const ItemCache& itemCache;
        MenuBarItemFailureLedger& failureLedger;
        const std::unordered_map<MenuBarItemTag, Duration>& learnedMoveTimeouts;
        const SectionOrder& savedSectionOrder;
        std::optional<WindowID> hiddenControlItemWindow;
        std::optional<WindowID> alwaysHiddenControlItemWindow;
        std::optional<ContinuousInstant> lastMoveOperationTimestamp;
        bool isBulkApplyInProgress = false;
        bool isApplyingProfileLayout = false;
        bool isResettingLayout = false;
        bool isRestoringItemOrder = false;
        bool isInStartupSettling = false;
        bool areControlItemsMissing = false;
        bool isAlwaysHiddenSectionEnabled = false;
    };

    // What the report reads of the moment beyond the item manager: the menu bar read afresh, and the
    // diagnostic log's state and tail.
    struct LiveState {
        std::vector<MenuBarItem> items;
        bool wasLoggingEnabled = false;
        std::optional<LogTailSnapshot> logTail;
    };

    // Lines joined by line feeds, one after the last.
    std::string text;
    std::string suggestedFileName;

    static constexpr std::int64_t kLogTailBytes = 2'097'152;
    static constexpr std::int64_t kLogLineLimit = 800;
    static constexpr std::int64_t kKeptReports = 20;

    // Building (MoveFailureDiagnosticReport.cpp). Main thread; never fails: a value that cannot be had is
    // printed as a fixed fallback text.
    //
    // The live items of the active Space without source processes, read by `reader`, and the log's state and
    // 2 MiB tail.
    static Task<LiveState> readLiveState(MenuBarItemReader& reader, std::shared_ptr<DiagnosticLogger> logger);
    // The report of that live state and the item manager's state now, on the manager's platform, dated now.
    static MoveFailureDiagnosticReport assemble(const Failure& failure, const ManagerState& manager,
                                                const LiveState& live, const DiagnosticLogger& logger);
    // The display name, "-move-diagnostic-", the local time as "yyyy-MM-dd-HHmmss" and ".txt".
    static std::string fileName(WallInstant date);

    // Formats shared by the sections.
    //
    // "(x=12.0 y=0.0 w=38.0 h=24.0)".
    static std::string rectDescription(const Rect& rect);
    // "pid N (bundle) policy=…", "pid N (no bundle identifier; name=…) policy=…" or "pid N (not a running
    // application)", as `workspace` knows the process.
    static std::string processDescription(ProcessID pid, Workspace& workspace);
    // The error's text, and " — " and its user-facing description when it has one.
    static std::string errorText(const std::exception_ptr& error);
    // "hw.model", or "unknown".
    static std::string hardwareModel(Host& host);
    static std::string itemSummaryLine(const MenuBarItem& item);
    // Five lines of what the item manager and the system know of the item.
    static std::vector<std::string> itemDetailLines(const MenuBarItem& item, const ManagerState& manager);

    // The recent log (MoveFailureDiagnosticReport+RecentLog.cpp).
    //
    // The categories whose lines go into the report.
    static const std::set<std::string, std::less<>>& logCategories();
    // The last `limit` non-empty lines of `text` in the log's entry form whose category is one of
    // logCategories, oldest first.
    static std::vector<std::string> recentLogLines(std::string_view text, std::int64_t limit);

    // Offering the report (MoveFailureDiagnosticReport+Alert.cpp). Main thread.
    //
    // Adds the privacy note and the save button to the caller's alert and shows it on `window` (modally without
    // one); the save button opens the save panel on the same window, and `workspace` shows the saved file.
    static void presentSaveAlert(Alert alert, QWidget* window, MoveFailureDiagnosticReport report,
                                 Workspace& workspace);
    // Retitles the first button "OK" (adds it when there is none) and adds "Save Diagnostic Report…" last; the
    // save button's response.
    static ModalResponse addSaveButton(Alert& alert);
    // Lets the user name a plain-text file, writes the text there atomically and shows it in the Finder; an
    // alert tells of a failed write.
    static void saveWithPanel(QWidget* window, MoveFailureDiagnosticReport report, Workspace& workspace);

    // The report folder (MoveFailureDiagnosticReport+Folder.cpp).
    //
    // Writes the report into `folder` (made with its parents) under a free name, then keeps the newest 20
    // reports there; the file written. Throws std::filesystem::filesystem_error or std::system_error when the
    // folder cannot be made or the file written, and then prunes nothing.
    static std::filesystem::path writeAutomatically(const MoveFailureDiagnosticReport& report,
                                                    const std::filesystem::path& folder);
    // `fileName` in `folder` when nothing is there, else the first free "base-2.ext", "base-3.ext", ….
    static std::filesystem::path uniqueReportURL(const std::filesystem::path& folder, const std::string& fileName);
    // Removes all but the `keep` newest reports of the folder, by modification date (equal dates: the greater
    // name is newer; unreadable dates are oldest); other and hidden entries stay. Never throws.
    static void pruneReportFolder(const std::filesystem::path& folder, std::int64_t keep);
    // Whether an entry's name is a report's: the display name, "-move-diagnostic-", anything, ".txt".
    static bool isReportFileName(const std::string& name);
};

}  // namespace vell
