/*
 * Builds the text of a move report from the failure, the item manager's state and a fresh reading
 * of the menu bar and log. readLiveState does the asynchronous reading first; assemble then runs
 * synchronously on its result. The add functions each append one section to a shared list of
 * lines, so the order of calls in assemble is the order of sections in the report. The static
 * formatters at the end give items, processes and rectangles the same form in each section that
 * prints them. Redaction runs once, over the joined text, after the last section.
 */
#include "Vell/ItemManager/MoveFailureDiagnosticReport.h"

#include "Platform/Defaults/Tool/DefaultsReadFormat.h"
#include "Platform/Host/Host.h"
#include "Platform/Platform.h"
#include "Platform/Screens/Screens.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/Diagnostics/BoolDescription.h"
#include "Shared/Diagnostics/DiagnosticLogger.h"
#include "Shared/Diagnostics/DoubleDescription.h"
#include "Shared/Diagnostics/DurationDescription.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Diagnostics/DiagnosticRedactor.h"
#include "Vell/Foundation/BundleProperties.h"
#include "Vell/Foundation/Constants.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/Items/MenuBarItem+EnumerationSnapshot.h"
#include "Vell/Items/MenuBarItemFailureLedger.h"
#include "Vell/Items/MenuBarItemReader.h"
#include "Vell/Items/SystemNamespaceNames.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <ctime>

namespace vell {

namespace {

constexpr std::string_view kUnknown = "unknown";
constexpr std::string_view kPrivacyNote =
    "This report intentionally retains installed-app identities, menu-item titles and status text, and "
    "display/menu-bar geometry because they are needed to investigate the failure. Those values may themselves be "
    "sensitive. The report attempts to redact usernames and full names, home-directory paths, network and "
    "connected-device names, e-mail, IP and MAC addresses, script values, and precise location coordinates. "
    "Automated redaction cannot be guaranteed to catch everything. Review the report before sharing it.";
// Compared with an item's whole title, so a title that merely contains these words is not reported
// as a clone.
constexpr std::string_view kSystemCloneTitle = "System Status Item Clone";
constexpr std::string_view kUnresolvedControlCenterSlot =
    "Control Center generic slot with unresolved source PID; owning app unknown this cycle";

using Lines = std::vector<std::string>;
using ManagerState = MoveFailureDiagnosticReport::ManagerState;

std::string sectionText(MenuBarSectionName name) { return std::string(logString(name)); }

// The empty line goes in ahead of the title, so sections need no separator of their own at the
// end.
void addHeading(Lines& lines, std::string_view title) {
    lines.emplace_back();
    lines.push_back("## " + std::string(title));
}

// The pattern has to agree with the utc flag: a literal Z in it is only right when utc is true.
// strftime returns 0 when the result and its terminator do not fit the 64 bytes, which gives an
// empty string here; the two patterns in use need 20 and 17 characters.
std::string formatted(WallInstant date, const char* pattern, bool utc) {
    // Flooring first drops the fraction explicitly, so 09:30:00.900 is printed as 09:30:00 and is
    // not left to the rounding of to_time_t, which the standard does not fix.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(date));
    std::tm parts{};
    if (utc) {
        gmtime_r(&seconds, &parts);
    } else {
        localtime_r(&seconds, &parts);
    }
    char text[64];
    return std::string(text, std::strftime(text, sizeof text, pattern, &parts));
}

std::string activationPolicyText(ActivationPolicy policy) {
    switch (policy) {
        case ActivationPolicy::regular: return "regular";
        case ActivationPolicy::accessory: return "accessory";
        case ActivationPolicy::prohibited: return "prohibited";
    }
    // Reached only by a value outside the three enumerators; leaving out a default case lets
    // compilers warn when an enumerator is added.
    return std::string(kUnknown);
}

// Matches by tag and not by window, so an item is still found when its cached copy has a different
// window ID. If the same tag sits in two sections, the first one in the iteration order of storage
// wins.
std::optional<MenuBarSectionName> cachedSection(const MenuBarItem& item, const ItemCache& cache) {
    for (const auto& [section, items] : cache.storage) {
        const auto found = std::find_if(items.begin(), items.end(),
                                        [&](const MenuBarItem& cached) { return cached.tag == item.tag; });
        if (found != items.end()) return section;
    }
    return std::nullopt;
}

std::string movabilityText(const MenuBarItem& item) {
    // The order of the checks decides the text: an item whose tag is not movable is reported as
    // static even if it is also a generic slot without a source process.
    if (!item.tag.isMovable()) return "static immovable system item";
    if (!item.sourcePID && item.tag.isControlCenterGenericItem()) return std::string(kUnresolvedControlCenterSlot);
    return "movable";
}

std::string moveTimeoutText(const MenuBarItem& item, const ManagerState& manager) {
    const auto& timeouts = manager.learnedMoveTimeouts;
    const auto found = timeouts.find(item.tag);
    // An item for which no timeout has been learned prints "default", which keeps it apart from
    // one whose learned value happens to equal the default.
    if (found == timeouts.end()) return "default";
    return wholeMilliseconds(found->second) + " ms";
}

// A stored value as the system describes the object it reads back; "default" when there is none.
std::string storedValueText(Defaults::Key key) {
    const auto value = Defaults::object(key);
    return value ? formatForDefaultsRead(*value) : "default";
}

std::string notchText(const Screen& screen) {
    // A notch is reported only when both areas beside it are known, because its width is the gap
    // between them.
    if (!screen.auxiliaryTopLeftArea || !screen.auxiliaryTopRightArea) return "none";
    const double top = screen.safeAreaInsets.top;
    // The notch spans from the right edge of the left area to the left edge of the right area and
    // hangs from the top of the frame, with y growing upwards. With a frame top of 900, an inset
    // of 32 and areas meeting the notch at 600 and 800, the result is x=600 y=868 w=200 h=32.
    const double left = screen.auxiliaryTopLeftArea->maxX();
    return MoveFailureDiagnosticReport::rectDescription(
        makeRect(left, screen.frame.maxY() - top, screen.auxiliaryTopRightArea->minX() - left, top));
}

Lines headerLines(WallInstant now) {
    return {displayName() + " move diagnostic report", "Generated: " + formatted(now, "%Y-%m-%dT%H:%M:%SZ", true), "",
            std::string(kPrivacyNote)};
}

void addEnvironment(Lines& lines, const DiagnosticLogger& logger, Host& host) {
    const Constants& constants = Constants::main();
    addHeading(lines, "Environment");
    // Each value falls back separately, so a build without any of them still yields the line,
    // ending in "unknown (unknown) commit unknown".
    lines.push_back(displayName() + ": " + constants.appVersion().value_or(std::string(kUnknown)) + " (" +
                    constants.buildNumber().value_or(std::string(kUnknown)) + ") commit " +
                    Bundle::main().infoString("GitCommitSHA").value_or(std::string(kUnknown)));
    lines.push_back("macOS: " + host.operatingSystemVersionString());
    lines.push_back("Hardware: " + MoveFailureDiagnosticReport::hardwareModel(host));
    lines.push_back(std::string("Diagnostic logging: ") + (logger.isEnabled() ? "enabled" : "disabled"));
}

std::string lastMoveText(const ManagerState& manager) {
    const auto lastMove = manager.lastMoveOperationTimestamp;
    if (!lastMove) return "none this session";
    // Both instants are from ContinuousClock, so a change of the wall clock does not distort the
    // age. An age of 12.34 seconds prints as "12.3 s ago".
    return fmt::format("{:.1f} s ago", std::chrono::duration<double>(ContinuousClock::now() - *lastMove).count());
}

void addFailure(Lines& lines, const MoveFailureDiagnosticReport::Failure& failure, const ManagerState& manager) {
    using Report = MoveFailureDiagnosticReport;
    addHeading(lines, "Failure");
    lines.push_back("Error: " + Report::errorText(failure.error));
    if (failure.note) lines.push_back("Note: " + *failure.note);
    lines.push_back("Expected section: " +
                    (failure.expectedSection ? sectionText(*failure.expectedSection) : std::string(kUnknown)));
    lines.push_back("Item: " + failure.item.logDescription());
    std::ranges::move(Report::itemDetailLines(failure.item, manager), std::back_inserter(lines));
    // A missing destination is stated in the report, so that its absence is not mistaken for a
    // lost section.
    if (!failure.destination) {
        lines.emplace_back("Destination: not recorded by the caller (see the log excerpt)");
    } else {
        // The destination is described relative to another menu bar item, which gets the same
        // detail lines as the failed one.
        const MenuBarItem& target = failure.destination->targetItem();
        lines.push_back("Destination: " + failure.destination->logString());
        std::ranges::move(Report::itemDetailLines(target, manager), std::back_inserter(lines));
        // The detail lines print the bounds stored in the item; this asks for the window's bounds
        // now, so a target that has shifted since shows two different rectangles. The line is left
        // out when no rectangle comes back.
        if (const auto live = manager.bridging.cgsGetScreenRectForWindow(target.windowID)) {
            lines.push_back("  liveBounds=" + Report::rectDescription(*live));
        }
    }
    lines.push_back("Manager state: bulkApply=" + boolDescription(manager.isBulkApplyInProgress) +
                    " profileApply=" + boolDescription(manager.isApplyingProfileLayout) +
                    " resettingLayout=" + boolDescription(manager.isResettingLayout) +
                    " restoringOrder=" + boolDescription(manager.isRestoringItemOrder) +
                    " startupSettling=" + boolDescription(manager.isInStartupSettling) +
                    " controlItemsMissing=" + boolDescription(manager.areControlItemsMissing) +
                    " lastMove=" + lastMoveText(manager));
}

void addDisplays(Lines& lines, Screens& screens, const Bridging& bridging) {
    // There may be no main screen; the check in the loop then makes main false for each display
    // instead of reading an empty value.
    const auto main = screens.mainScreen();
    const DisplayID activeMenuBar = bridging.getActiveMenuBarDisplayID();
    addHeading(lines, "Displays");
    std::size_t index = 0;
    for (const Screen& screen : screens.screens()) {
        lines.push_back(fmt::format(
            "[{}] displayID={} frame={} visibleFrame={} scale={} notch={} safeAreaTop={} main={} activeMenuBar={}",
            index++, screen.displayID, MoveFailureDiagnosticReport::rectDescription(screen.frame),
            MoveFailureDiagnosticReport::rectDescription(screen.visibleFrame),
            doubleDescription(screen.backingScaleFactor), notchText(screen),
            doubleDescription(screen.safeAreaInsets.top), boolDescription(main && main->displayID == screen.displayID),
            boolDescription(screen.displayID == activeMenuBar)));
    }
}

void addSettings(Lines& lines, bool isAlwaysHiddenSectionEnabled) {
    using Defaults::Key;
    const auto postToOwner = Defaults::object(Key::postMoveEventsToWindowOwner);
    // Only a stored false turns this setting off in the report: a missing value, or one that is
    // not a bool, counts as true. The settings printed through storedValueText show "default" when
    // they are missing.
    const bool* storedPostToOwner = postToOwner ? postToOwner->getIf<bool>() : nullptr;
    addHeading(lines, "Settings");
    lines.push_back("postMoveEventsToWindowOwner=" + boolDescription(!storedPostToOwner || *storedPostToOwner));
    lines.push_back("discardStrayMoveEvents=" + storedValueText(Key::discardStrayMoveEvents));
    // Taken from the item manager's state and not from the stored defaults, so it shows the value
    // the manager was working with.
    lines.push_back("enableAlwaysHiddenSection=" + boolDescription(isAlwaysHiddenSectionEnabled));
    lines.push_back("useZelBar=" + storedValueText(Key::useZelBar) +
                    " useZelBarOnlyOnNotchedDisplay=" + storedValueText(Key::useZelBarOnlyOnNotchedDisplay));
    lines.push_back("showOnClick=" + storedValueText(Key::showOnClick) +
                    " showOnHover=" + storedValueText(Key::showOnHover));
}

// The window of the section's control item, else that of the first live item with the control item's tag.
std::optional<WindowID> dividerWindowID(std::optional<WindowID> controlItemWindow, const MenuBarItemTag& tag,
                                        const std::vector<MenuBarItem>& liveItems) {
    if (controlItemWindow) return controlItemWindow;
    const auto found = std::find_if(liveItems.begin(), liveItems.end(),
                                    [&](const MenuBarItem& item) { return item.tag == tag; });
    if (found == liveItems.end()) return std::nullopt;
    return found->windowID;
}

// Holds the tag by reference, so a Divider must not outlive it. assemble creates both dividers
// inside the call to addCachedMenuBar, which keeps them and their tags valid until that call
// returns.
struct Divider {
    MenuBarSectionName section;
    const MenuBarItemTag& tag;
    std::optional<WindowID> controlItemWindow;
};

std::string dividerLine(const Divider& divider, const std::vector<MenuBarItem>& liveItems, const Bridging& bridging) {
    const MenuBarSectionName section = divider.section;
    const auto window = dividerWindowID(divider.controlItemWindow, divider.tag, liveItems);
    if (!window) return sectionText(section) + " divider: not found";
    // A window ID may be known while its bounds cannot be read; the ID is still printed, with
    // "unknown" for the bounds. "not found" is kept for the case where neither the manager nor the
    // live items supply a window.
    const auto bounds = bridging.cgsGetScreenRectForWindow(*window);
    return sectionText(section) + " divider: windowID=" + std::to_string(*window) +
           " bounds=" + (bounds ? MoveFailureDiagnosticReport::rectDescription(*bounds) : std::string(kUnknown));
}

void addCachedMenuBar(Lines& lines, const ItemCache& cache, const std::array<Divider, 2>& dividers,
                      const std::vector<MenuBarItem>& liveItems, const Bridging& bridging) {
    addHeading(lines, "Menu bar (cached sections, left to right)");
    lines.push_back("displayID=" + (cache.displayID ? std::to_string(*cache.displayID) : std::string("nil")));
    // Walks the fixed list of section names and not the cache's storage, so a section without
    // items still gets its line, ending in "(0):".
    for (const MenuBarSectionName section : kAllMenuBarSectionNames) {
        const auto& items = cache.items(section);
        lines.push_back(sectionText(section) + " (" + std::to_string(items.size()) + "):");
        for (const MenuBarItem& item : items) lines.push_back("  " + MoveFailureDiagnosticReport::itemSummaryLine(item));
    }
    for (const Divider& divider : dividers) lines.push_back(dividerLine(divider, liveItems, bridging));
}

// Takes the items by value because it sorts them; the caller's LiveState is const and keeps its
// enumeration order.
void addLiveMenuBar(Lines& lines, std::vector<MenuBarItem> liveItems) {
    // The stable sort leaves items with the same left edge in the order in which they were
    // enumerated, so the listing does not shuffle them.
    std::ranges::stable_sort(liveItems, {}, [](const MenuBarItem& item) { return item.bounds.minX(); });
    addHeading(lines, "Menu bar (live enumeration, active space, source processes unresolved)");
    for (const MenuBarItem& item : liveItems) lines.push_back("  " + MoveFailureDiagnosticReport::itemSummaryLine(item));
}

// In double quotes, with quotes, backslashes and control characters escaped by a backslash.
std::string escapedInQuotes(std::string_view text) {
    std::string result = "\"";
    for (const char character : text) {
        switch (character) {
            case '"': result += "\\\""; break;
            case '\\': result += "\\\\"; break;
            case '\n': result += "\\n"; break;
            case '\r': result += "\\r"; break;
            case '\t': result += "\\t"; break;
            default:
                // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be
                // negative, compare below 0x20 and be escaped one by one. With it, non-ASCII text
                // passes through unchanged.
                if (static_cast<unsigned char>(character) < 0x20 || character == 0x7F) {
                    result += fmt::format("\\u{{{:X}}}", static_cast<unsigned char>(character));
                } else {
                    result += character;
                }
        }
    }
    return result + "\"";
}

void addSavedLayout(Lines& lines, const ManagerState& manager) {
    addHeading(lines, "Saved layout");
    for (const auto& [key, identifiers] : manager.savedSectionOrder) {
        std::vector<std::string> items;
        // Identifiers are quoted one by one before joining, so one that contains a comma, a quote
        // or a line feed can neither be read as two nor break the line.
        for (const std::string& identifier : identifiers) items.push_back(escapedInQuotes(identifier));
        lines.push_back(key + ": [" + fmt::format("{}", fmt::join(items, ", ")) + "]");
    }
}

void addRecentLog(Lines& lines, const MoveFailureDiagnosticReport::LiveState& live) {
    using Report = MoveFailureDiagnosticReport;
    // The numbers come from the constants that also bound the reading, so the heading follows them
    // when they change: 2097152 bytes divide to 2 MiB, beside a limit of 800 lines. The categories
    // appear in the set's sorted order.
    addHeading(lines, fmt::format("Recent log (categories: {}; newest {} matching lines from a {} MiB tail)",
                                  fmt::join(Report::logCategories(), ", "), Report::kLogLineLimit,
                                  Report::kLogTailBytes / (1024 * 1024)));
    // Does not return, because a log file written before logging was switched off can still be
    // quoted below this warning.
    if (!live.wasLoggingEnabled) {
        lines.emplace_back("Diagnostic logging is disabled; the most recent log file may predate this failure.");
    }
    if (!live.logTail) {
        lines.emplace_back("(no log file available)");
        return;
    }
    // Only the file's name is printed, without the folder it lies in.
    lines.push_back("File: " + live.logTail->fileURL.filename().string());
    auto selected = Report::recentLogLines(live.logTail->text, Report::kLogLineLimit);
    // Keeps "no file" and "a file without matching lines" apart for the reader, since both would
    // otherwise leave the section empty.
    if (selected.empty()) {
        lines.emplace_back("(no matching log lines in the bounded tail)");
        return;
    }
    std::ranges::move(selected, std::back_inserter(lines));
}

// Works with the account of the user at the time of assembly, whose short name, full name and home
// directory tell the redactor what to look for.
std::string redacted(const std::string& text, Host& host) {
    const UserAccount user = host.currentUser();
    return DiagnosticRedactor(user.shortName, user.fullName, user.homeDirectory).redact(text);
}

}  // namespace

// The logger is held by shared_ptr so that it stays alive across the suspensions; the reader is
// only referenced, so the caller has to keep it alive until the task finishes.
Task<MoveFailureDiagnosticReport::LiveState> MoveFailureDiagnosticReport::readLiveState(
    MenuBarItemReader& reader, std::shared_ptr<DiagnosticLogger> logger) {
    LiveState live;
    auto snapshot = co_await reader.getMenuBarItems(std::nullopt, MenuBarWindowListOption::activeSpace, false);
    live.items = std::move(snapshot.items);
    // Recorded next to the tail so that the recent-log section can judge that tail. The
    // environment section asks the logger again during assembly, so the two can differ if logging
    // is switched in between.
    live.wasLoggingEnabled = logger->isEnabled();
    live.logTail = co_await logger->tailSnapshot(kLogTailBytes);
    co_return live;
}

MoveFailureDiagnosticReport MoveFailureDiagnosticReport::assemble(const Failure& failure, const ManagerState& manager,
                                                                  const LiveState& live,
                                                                  const DiagnosticLogger& logger) {
    Host& host = manager.platform.host();
    const Bridging& bridging = manager.bridging;
    // Read once and used for both the "Generated" line and the file name, so they mean the same
    // second. The line is in UTC and the name in local time, so two hours ahead of UTC they read
    // 10:15 and 12:15.
    const WallInstant now = WallClock::now();
    Lines lines = headerLines(now);
    addEnvironment(lines, logger, host);
    addFailure(lines, failure, manager);
    addDisplays(lines, manager.platform.screens(), bridging);
    addSettings(lines, manager.isAlwaysHiddenSectionEnabled);
    // The live items are passed along with the cache because a divider without a known control
    // item window is looked up among them by tag.
    addCachedMenuBar(lines, manager.itemCache,
                     {Divider{MenuBarSectionName::hidden, MenuBarItemTag::hiddenControlItem(),
                              manager.hiddenControlItemWindow},
                      Divider{MenuBarSectionName::alwaysHidden, MenuBarItemTag::alwaysHiddenControlItem(),
                              manager.alwaysHiddenControlItemWindow}},
                     live.items, bridging);
    addLiveMenuBar(lines, live.items);
    addSavedLayout(lines, manager);
    addRecentLog(lines, live);
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    // Redacting the joined text covers the sections above, quoted log lines included, so a new
    // section has to be added to lines before the join. The file name does not pass through the
    // redactor; it holds just the display name and the time.
    return {redacted(text, host), fileName(now)};
}

// With the year first and each part padded with zeros, names sort by local time. isReportFileName
// is described as recognising reports by this same prefix and ending, so a change to either has to
// be made in both places.
std::string MoveFailureDiagnosticReport::fileName(WallInstant date) {
    return displayName() + "-move-diagnostic-" + formatted(date, "%Y-%m-%d-%H%M%S", false) + ".txt";
}

std::string MoveFailureDiagnosticReport::rectDescription(const Rect& rect) {
    return fmt::format("(x={:.1f} y={:.1f} w={:.1f} h={:.1f})", rect.minX(), rect.minY(), rect.size.width,
                       rect.size.height);
}

std::string MoveFailureDiagnosticReport::processDescription(ProcessID pid, Workspace& workspace) {
    const auto application = workspace.runningApplication(pid);
    if (!application) return "pid " + std::to_string(pid) + " (not a running application)";
    // The localized name is used only when there is no bundle identifier, and an empty name
    // becomes "unknown", as in "pid 42 (no bundle identifier; name=unknown) policy=accessory".
    const std::string identity =
        application->bundleIdentifier
            ? *application->bundleIdentifier
            : "no bundle identifier; name=" +
                  (application->localizedName.empty() ? std::string(kUnknown) : application->localizedName);
    return "pid " + std::to_string(pid) + " (" + identity + ") policy=" +
           activationPolicyText(application->activationPolicy);
}

// No error of this program offers a user-facing description beyond its text, so the text stands alone.
std::string MoveFailureDiagnosticReport::errorText(const std::exception_ptr& error) { return errorDescription(error); }

std::string MoveFailureDiagnosticReport::hardwareModel(Host& host) {
    return host.hardwareModel().value_or(std::string(kUnknown));
}

std::string MoveFailureDiagnosticReport::itemSummaryLine(const MenuBarItem& item) {
    // The last placeholder brings its own leading space, so lines of ordinary items end without a
    // trailing blank. Items read by readLiveState carry no source process and therefore print
    // "source=unresolved".
    return fmt::format("{} windowID={} minX={:.1f} width={:.1f} onScreen={} source={}{}", item.tag.tagIdentifier(),
                       item.windowID, item.bounds.minX(), item.bounds.size.width, boolDescription(item.isOnScreen),
                       item.sourcePID ? std::to_string(*item.sourcePID) : "unresolved",
                       item.tag.isControlItem() ? " [control item]" : "");
}

std::vector<std::string> MoveFailureDiagnosticReport::itemDetailLines(const MenuBarItem& item,
                                                                      const ManagerState& manager) {
    const Bridging& bridging = manager.bridging;
    Workspace& workspace = manager.platform.workspace();
    const auto section = cachedSection(item, manager.itemCache);
    // True for an item in the Control Center namespace whose source process is not known. The
    // movability text tests for a generic item instead, so the two fields need not agree.
    const bool provisional = !item.sourcePID && item.tag.namespace_.description() == SystemNamespaceNames::controlCenter;
    const std::string identifier = item.tag.tagIdentifier();
    // Without a source process the source fields print "unresolved" and "n/a", and no process is
    // looked up for them. canBeHidden needs both the tag's consent and an item that is not a
    // resolved Control Center generic one. The ledger is asked for backoff by the normalized
    // identifier but for unresponsiveness by the item itself, so the identifier printed on the
    // first line is not necessarily the key used for backoff.
    return {
        "  identifier=" + identifier + " windowID=" + std::to_string(item.windowID),
        "  bounds=" + rectDescription(item.bounds) + " onScreen=" + boolDescription(item.isOnScreen) +
            " cachedSection=" + (section ? sectionText(*section) : "not in cache"),
        "  owner=" + processDescription(item.ownerPID, workspace) +
            " source=" + (item.sourcePID ? processDescription(*item.sourcePID, workspace) : "unresolved"),
        "  movability=" + movabilityText(item) + " provisionalIdentity=" + boolDescription(provisional) +
            " systemClone=" + boolDescription(item.tag.title == kSystemCloneTitle) +
            " canBeHidden=" + boolDescription(item.tag.canBeHidden() && !item.isResolvedControlCenterGenericItem()) +
            " controlItem=" + boolDescription(item.tag.isControlItem()),
        "  ownerUnresponsive=" + boolDescription(bridging.getProcessForPID(item.ownerPID)) + " sourceUnresponsive=" +
            (item.sourcePID ? boolDescription(bridging.getProcessForPID(*item.sourcePID)) : "n/a") +
            " ledgerUnresponsive=" + boolDescription(manager.failureLedger.isMarkedUnresponsive(item)) +
            " ledgerBackoff=" +
            boolDescription(manager.failureLedger.isBackingOff(MenuBarItemTag::normalizedIdentifier(identifier),
                                                               ContinuousClock::now())) +
            " moveTimeout=" + moveTimeoutText(item, manager),
    };
}

}  // namespace vell
