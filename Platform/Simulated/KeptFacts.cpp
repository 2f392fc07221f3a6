/*
 * Holds the rules for what may be answered from memory and what puts an end to it, as tables from
 * names to facts. One table says which fact a call asks for, the others which facts a notification
 * or a call of the caller's own brings to an end. FactCachingLink looks up each call and push here
 * and does the keeping itself. A new kept call therefore needs a fact whose endings cover
 * everything that can change its answer.
 */
#include "Platform/Simulated/KeptFacts.h"

#include "Simulator/Protocol/CallNames.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vell {

namespace {

namespace screens = sim::callNames::screens;
namespace statusBar = sim::callNames::statusBar;
namespace cursor = sim::callNames::cursor;
namespace host = sim::callNames::host;
namespace events = sim::callNames::events;
namespace windowServer = sim::callNames::windowServer;
namespace workspace = sim::callNames::workspace;

// Walks the whole table instead of stopping at the first match, because a name has one row for
// each fact it ends. "windowDidClose" gives windowLevels, windowFrames and windowSpaces. A name
// with no row gives an empty list, which callers take as nothing to forget.
template <class Table>
std::vector<KeptFact> factsNamedIn(const Table& table, std::string_view name) {
    std::vector<KeptFact> facts;
    for (const auto& [named, fact] : table) {
        if (named == name) facts.push_back(fact);
    }
    return facts;
}

// Each call has a single row, as keptFactOf takes the first match. A call listed here may never
// reach the simulated Mac when its answer is known, so one that must take effect each time does
// not belong here. The array's size has to match the rows: too small does not compile, and too
// large adds default-made rows.
constexpr std::array<std::pair<std::string_view, KeptFact>, 26> kKeptCalls = {{
    {screens::isBuiltIn, KeptFact::displays},
    {windowServer::activeDisplays, KeptFact::displays},
    {windowServer::mainDisplay, KeptFact::displays},
    {windowServer::displayBounds, KeptFact::displays},
    {windowServer::displayUUID, KeptFact::displays},
    {windowServer::displayIsInMirrorSet, KeptFact::displays},
    {screens::list, KeptFact::activeDisplay},
    {windowServer::activeMenuBarDisplayIdentifier, KeptFact::activeDisplay},
    {windowServer::activeSpace, KeptFact::activeDisplay},
    {windowServer::windowCount, KeptFact::windowList},
    {windowServer::onScreenWindowCount, KeptFact::windowList},
    {windowServer::onScreenWindowList, KeptFact::windowList},
    {windowServer::processMenuBarWindowList, KeptFact::windowList},
    {windowServer::windowLevel, KeptFact::windowLevels},
    {windowServer::screenRectForWindow, KeptFact::windowFrames},
    {windowServer::copySpacesForWindows, KeptFact::windowSpaces},
    {workspace::application, KeptFact::applications},
    {workspace::runningApplications, KeptFact::applications},
    {workspace::menuBarOwner, KeptFact::applications},
    {workspace::frontmost, KeptFact::applications},
    {windowServer::processForPID, KeptFact::applications},
    {statusBar::item, KeptFact::ownStatusItems},
    {cursor::location, KeptFact::pointer},
    {host::appearance, KeptFact::appearance},
    {events::createEvent, KeptFact::eventMaking},
    {events::createSource, KeptFact::eventMaking},
}};

// "screenParametersDidChange" has seven rows, since a new arrangement of displays also touches
// window lists, frames, Spaces, status items and the pointer. eventMaking has no row, as only a
// change of faulted calls ends it. When a push names windows, the facts kept by window lose only
// those windows' answers; the others are dropped whole.
constexpr std::array<std::pair<std::string_view, KeptFact>, 29> kEndingNotifications = {{
    {"screenParametersDidChange", KeptFact::displays},
    {"screenParametersDidChange", KeptFact::activeDisplay},
    {"screenParametersDidChange", KeptFact::windowSpaces},
    {"activeSpaceDidChange", KeptFact::activeDisplay},
    {"windowListDidChange", KeptFact::windowList},
    {"screenParametersDidChange", KeptFact::windowList},
    {"activeSpaceDidChange", KeptFact::windowList},
    {"windowLevelDidChange", KeptFact::windowLevels},
    {"windowDidClose", KeptFact::windowLevels},
    {"windowDidClose", KeptFact::windowFrames},
    {"windowDidClose", KeptFact::windowSpaces},
    {"windowBoundsDidChange", KeptFact::windowFrames},
    {"menuBarLayoutDidChange", KeptFact::windowFrames},
    {"screenParametersDidChange", KeptFact::windowFrames},
    {"activeSpaceDidChange", KeptFact::windowFrames},
    {"windowSpacesDidChange", KeptFact::windowSpaces},
    {"didLaunchApplication", KeptFact::applications},
    {"didTerminateApplication", KeptFact::applications},
    {"didActivateApplication", KeptFact::applications},
    {"didDeactivateApplication", KeptFact::applications},
    {"runningApplicationDidChange", KeptFact::applications},
    {"menuBarLayoutDidChange", KeptFact::ownStatusItems},
    {"windowOcclusionDidChange", KeptFact::ownStatusItems},
    {"statusItemVisibilityDidChange", KeptFact::ownStatusItems},
    {"screenParametersDidChange", KeptFact::ownStatusItems},
    {"activeSpaceDidChange", KeptFact::ownStatusItems},
    {"pointerDidMove", KeptFact::pointer},
    {"screenParametersDidChange", KeptFact::pointer},
    {"AppleInterfaceThemeChangedNotification", KeptFact::appearance},
}};

// These endings name no windows, so setting the level of one window forgets the levels of all of
// them. A call must not be in kKeptCalls as well: the link checks that table first and would
// return without ending anything. Posting an event ends both the window list and the pointer,
// since a click or a move can change either.
constexpr std::array<std::pair<std::string_view, KeptFact>, 33> kEndingCalls = {{
    {windowServer::setWindowLevel, KeptFact::windowLevels},
    {windowServer::setWindowLevel, KeptFact::windowList},
    {windowServer::orderInWindow, KeptFact::windowList},
    {windowServer::orderOutWindow, KeptFact::windowList},
    {windowServer::makeKeyWindow, KeptFact::windowList},
    {events::post, KeptFact::windowList},
    {windowServer::orderInWindow, KeptFact::windowLevels},
    {windowServer::orderOutWindow, KeptFact::windowLevels},
    {windowServer::orderInWindow, KeptFact::windowSpaces},
    {windowServer::orderOutWindow, KeptFact::windowSpaces},
    {windowServer::setWindowBounds, KeptFact::windowSpaces},
    {windowServer::setWindowBounds, KeptFact::windowFrames},
    {windowServer::orderInWindow, KeptFact::windowFrames},
    {windowServer::orderOutWindow, KeptFact::windowFrames},
    {workspace::activate, KeptFact::applications},
    {workspace::activateSelf, KeptFact::applications},
    {workspace::deactivate, KeptFact::applications},
    {workspace::setActivationPolicy, KeptFact::applications},
    {workspace::terminate, KeptFact::applications},
    {workspace::requestTermination, KeptFact::applications},
    {workspace::forceTerminate, KeptFact::applications},
    {workspace::openApplication, KeptFact::applications},
    {statusBar::createItem, KeptFact::ownStatusItems},
    {statusBar::removeItem, KeptFact::ownStatusItems},
    {statusBar::setAutosaveName, KeptFact::ownStatusItems},
    {statusBar::setButton, KeptFact::ownStatusItems},
    {statusBar::setContentWidth, KeptFact::ownStatusItems},
    {statusBar::setLength, KeptFact::ownStatusItems},
    {statusBar::setVisible, KeptFact::ownStatusItems},
    {statusBar::setWidthConstraint, KeptFact::ownStatusItems},
    {statusBar::writeDefault, KeptFact::ownStatusItems},
    {cursor::warp, KeptFact::pointer},
    {events::post, KeptFact::pointer},
}};

// Has to name every KeptFact. The compiler does not notice one left out, and its answers would
// then outlive a change of faulted calls.
constexpr std::array kEveryFact = {KeptFact::displays,     KeptFact::activeDisplay, KeptFact::windowList,
                                   KeptFact::windowLevels,
                                   KeptFact::windowFrames, KeptFact::windowSpaces,  KeptFact::applications,
                                   KeptFact::ownStatusItems, KeptFact::pointer,     KeptFact::appearance,
                                   KeptFact::eventMaking};

}  // namespace

// True for facts whose answers each concern particular windows, known from the arguments or the
// answer. A window list is not among them: a change to window 7 can alter any list, even one that
// did not name it, so it is dropped whole.
bool isKeptByWindow(KeptFact fact) {
    return fact == KeptFact::windowLevels || fact == KeptFact::windowFrames || fact == KeptFact::windowSpaces ||
           fact == KeptFact::ownStatusItems;
}

// None tells the link to forward the call and then look for facts it ends.
std::optional<KeptFact> keptFactOf(std::string_view call) {
    const auto found = std::find_if(kKeptCalls.begin(), kKeptCalls.end(),
                                    [call](const auto& entry) { return entry.first == call; });
    if (found == kKeptCalls.end()) return std::nullopt;
    return found->second;
}

// The name decides alone; which windows are concerned is read from the push by the link. Most
// names go through the table, but a change of faulted calls ends every fact, eventMaking included.
std::vector<KeptFact> factsEndedByNotification(std::string_view name) {
    // A fault armed or used up: what was kept, and what a struck call answered, is asked again.
    if (name == "faultedCallsDidChange") return {kEveryFact.begin(), kEveryFact.end()};
    return factsNamedIn(kEndingNotifications, name);
}

// The link asks this both for calls that wait for a reply and for those merely sent, in each case
// after passing them on.
std::vector<KeptFact> factsEndedByCall(std::string_view call) { return factsNamedIn(kEndingCalls, call); }

}  // namespace vell
