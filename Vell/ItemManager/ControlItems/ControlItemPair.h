#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Vell/Items/MenuBarItem.h"

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vell {

class MenuBarItemReader;

// The section dividers as found in one reading of the menu bar: the hidden section's control item and, when the
// always-hidden section is in the bar, its control item. A snapshot, like the items themselves.
struct ControlItemPair {
    // How `hidden` was identified. A pair matched only by the application's own accessibility frames is
    // provisional: nothing that moves the dividers or acts on their place trusts it.
    enum class Resolution { identity, axFrameCorrelation };

    // One item of the reading as the accessibility-frame match sees it.
    struct CandidateFrame {
        std::size_t index = 0;
        Rect bounds;
        bool isOwnProcess = false;
        bool isVisibleControlItem = false;
    };

    MenuBarItem hidden;
    std::optional<MenuBarItem> alwaysHidden;
    Resolution resolution = Resolution::identity;

    bool isAuthoritative() const { return resolution != Resolution::axFrameCorrelation; }

    // Identifies the dividers among `items` and takes them out of it: by the hidden divider's window, else (when
    // no control-item title is doubled) by tag, else by source process and title, else by matching the
    // application's own accessibility frames. A divider's window missing from `items` is read through `reader`.
    // None when the hidden divider cannot be told apart with certainty (ControlItemPair.cpp).
    static std::optional<ControlItemPair> identify(MenuBarItemReader& reader, std::vector<MenuBarItem>& items,
                                                   std::optional<WindowID> hiddenWindowID,
                                                   std::optional<WindowID> alwaysHiddenWindowID);

    // The hidden and always-hidden control-item titles that two or more items carry.
    static std::set<std::string> duplicateControlItemTitles(const std::vector<MenuBarItem>& items);
    // The always-hidden divider: by its window when given (and not 0), and then by nothing else; otherwise by
    // source process and title, then by tag. Taken out of `items` when found there.
    static std::optional<MenuBarItem> resolveAlwaysHidden(MenuBarItemReader& reader,
                                                          std::vector<MenuBarItem>& items,
                                                          std::optional<WindowID> windowID);
    // The dividers matched against the frames of the application's own status items in its accessibility tree,
    // taken out of `items`; none when the tree cannot be read or no match is unambiguous.
    static std::optional<ControlItemPair> resolveByAXFrames(std::vector<MenuBarItem>& items);
    // Goes through the frames in order, choosing for each the one own-process candidate (not the visible
    // divider, not chosen yet) that corresponds to it, until two are chosen; none when a frame matches two
    // candidates or nothing was chosen.
    static std::optional<std::vector<std::size_t>> correlate(const std::vector<CandidateFrame>& candidates,
                                                             const std::vector<Rect>& frames);
};

}  // namespace vell
