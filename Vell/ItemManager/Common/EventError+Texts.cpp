/*
 * Turns an error's kind and item into the sentence and the advice shown to the person. Most kinds
 * pick a pair of phrases that is set around the item's quoted display name, while the kinds
 * without an item have whole sentences of their own. The display name and the state of the owning
 * process are asked of the workspace at each call, so the same error can read differently later.
 */
#include "Vell/ItemManager/Common/EventError.h"

#include "Platform/Workspace/Workspace.h"

namespace vell {

namespace {

using Kind = EventError::Kind;

// The words before and after the quoted display name; empty for a side without any.
struct NameFrame {
    const char* before;
    const char* after;
};

// The switch has no default, so a compiler that checks enum switches can point out a new kind
// without a frame. The three kinds without an item fall out to the empty frame, but
// errorDescription answers them before it gets here.
NameFrame errorFrame(Kind kind) {
    switch (kind) {
        case Kind::eventCreationFailure: return {"Could not create event for", ""};
        case Kind::eventOperationTimeout: return {"Event operation timed out for", ""};
        case Kind::itemNotMovable: return {"", "is not movable"};
        case Kind::itemResponseTimeout: return {"", "took too long to respond"};
        case Kind::missingItemBounds: return {"Missing bounds rectangle for", ""};
        case Kind::missingDestinationBounds: return {"The destination", "is no longer available"};
        case Kind::menuTrackingActive: return {"A menu bar item's menu was open while moving", ""};
        case Kind::ownerUnresponsive: return {"", "is not responding and cannot be moved"};
        case Kind::eventWindowMismatch: return {"A move event for", "was delivered to the wrong window"};
        case Kind::staleDestination: return {"The menu bar rearranged while moving", ""};
        case Kind::inputPauseTimedOut: return {"Input did not pause before moving", ""};
        case Kind::moveSuperseded: return {"The requested move for", "is no longer current"};
        case Kind::dropReverted: return {"", "could not be kept in its new position"};
        case Kind::moveEngineBusy: return {"Another move was still in progress when", "was to be moved"};
        case Kind::moveTimedOut: return {"Moving", "took too long and was stopped"};
        case Kind::unsafeMovePath: return {"The path for moving", "is no longer safe"};
        case Kind::cannotComplete:
        case Kind::invalidEventSource:
        case Kind::missingMouseLocation: break;
    }
    return {"", ""};
}

// Adds a space only beside a phrase that isn't empty. With the name Clock, moveTimedOut gives:
// Moving "Clock" took too long and was stopped; itemNotMovable gives: "Clock" is not movable, with
// no leading space.
std::string framedName(const NameFrame& frame, const std::string& name) {
    std::string text = frame.before;
    if (!text.empty()) text += ' ';
    text += '"' + name + '"';
    if (*frame.after != '\0') text += std::string(" ") + frame.after;
    return text;
}

constexpr char kGeneralSuggestion[] = "Please try again. If the error persists, please file a bug report.";
// This text and the next begin in mid-sentence because they follow the quoted name: macOS put
// "Clock" back after every attempt. Keep that opening when rewording them.
constexpr char kBareExecutableRevert[] =
    "back after every attempt. Its app has no bundle identifier (it runs as a bare executable), and macOS does not "
    "keep such items in a hidden section. Build it as an app bundle to test moving it.";
constexpr char kTransientRevert[] =
    "back after every attempt. This usually clears on its own within a few minutes; clicking the item, or quitting "
    "and reopening its app, resets it sooner. If it keeps happening, please file a bug report.";

// Whether the item's source process runs now as an application without a bundle identifier.
bool runsAsBareExecutable(const MenuBarItem& item, Workspace& workspace) {
    // Without a source process, or when the workspace finds no running application for it, the
    // answer is false, so the person gets the advice for a passing revert.
    if (!item.sourcePID) return false;
    const auto application = workspace.runningApplication(*item.sourcePID);
    return application && !application->bundleIdentifier;
}

}  // namespace

std::string EventError::errorDescription(Workspace& workspace) const {
    switch (kind_) {
        case Kind::cannotComplete: return "Operation could not be completed";
        case Kind::invalidEventSource: return "Invalid event source";
        case Kind::missingMouseLocation: return "Missing mouse location";
        // Reads item_ without a check, so an error of any kind that reaches this branch must have
        // been built with an item.
        default: return framedName(errorFrame(kind_), item_->displayName(workspace));
    }
}

std::optional<std::string> EventError::recoverySuggestion(Workspace& workspace) const {
    switch (kind_) {
        case Kind::itemNotMovable: return std::nullopt;
        case Kind::moveEngineBusy: return "Wait a moment for the move in progress to finish, then try again.";
        case Kind::dropReverted:
            // The frame helper is reused for advice: the chosen text stands as the part after the
            // name. This branch also needs item_ to be set.
            return framedName(
                {"macOS put", runsAsBareExecutable(*item_, workspace) ? kBareExecutableRevert : kTransientRevert},
                item_->displayName(workspace));
        default: return kGeneralSuggestion;
    }
}

}  // namespace vell
