/*
 * Finds the hidden divider, and the always-hidden one if there is one, among the listed menu-bar
 * items, and takes the items it picks out of the caller's list. `identify` goes from strong
 * evidence to weak: a known window ID, then the tag, then the application's own title, and last a
 * match between window bounds and the frames that accessibility reports for the application's own
 * status items. Items that share a divider's title skip the tag and title steps and depend on the
 * frame match. The pair records whether it came from identity or from frames.
 */
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"

#include "Shared/Diagnostics/DiagLog.h"
#include "Shared/Lorvick/UIElement.h"
#include "Vell/ItemManager/Clicks/AXIdentityCatalog.h"
#include "Vell/ItemManager/Common/ListText.h"
#include "Vell/ItemManager/ControlItems/ControlItemIdentifier.h"
#include "Vell/Items/MenuBarItemReader.h"

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>

namespace vell {

namespace {

using lorvick::UIElement;

// Each accessibility request to the application's own process waits at most this long.
constexpr float kAXMessagingTimeout = 0.25f;

const DiagLog& log() {
    static const DiagLog log("MenuBarItemManager");
    return log;
}

std::string title(ControlItemIdentifier identifier) { return std::string(rawValue(identifier)); }

// Takes the first item that passes `test` out of `items`.
std::optional<MenuBarItem> takeFirst(std::vector<MenuBarItem>& items, const std::function<bool(const MenuBarItem&)>& test) {
    const auto found = std::find_if(items.begin(), items.end(), test);
    if (found == items.end()) return std::nullopt;
    // Moved out before the erase, which destroys the element and shifts the later ones down by
    // one.
    MenuBarItem item = std::move(*found);
    items.erase(found);
    return item;
}

std::function<bool(const MenuBarItem&)> hasWindow(WindowID windowID) {
    return [windowID](const MenuBarItem& item) { return item.windowID == windowID; };
}

// The predicate refers to `tag` and does not copy it, so it must not outlive the expression that
// supplies the tag; both uses below call it within that expression.
std::function<bool(const MenuBarItem&)> hasTag(const MenuBarItemTag& tag) {
    return [&tag](const MenuBarItem& item) { return item.tag == tag; };
}

// The application's own item of that title.
std::function<bool(const MenuBarItem&)> isOwnItemTitled(std::string title) {
    // The process check keeps another application's item with the same title from matching.
    return [title = std::move(title)](const MenuBarItem& item) {
        return item.sourcePID == ::getpid() && item.title == title;
    };
}

// An accessibility error counts as having no extras menu bar, so the frame strategy is reported as
// unavailable and the identification does not throw.
std::optional<UIElement> ownExtrasMenuBar(UIElement& application) {
    try {
        return application.attribute<UIElement>("AXExtrasMenuBar");
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// An attribute that cannot be read counts as absent, so a failed request costs a child only that
// one field, unless it is the frame, without which the child is dropped.
template <class T>
std::optional<T> readOrNothing(const UIElement& element, std::string_view attribute) {
    try {
        return element.attribute<T>(attribute);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The identities of the extras menu bar's children that have a frame, in child order.
std::vector<AXIdentityCatalog::AXItemIdentity> childIdentities(const UIElement& extrasMenuBar) {
    std::vector<UIElement> children;
    try {
        // After an error the list stays empty, which resolveByAXFrames treats like a bar without
        // children.
        children = extrasMenuBar.arrayAttribute<UIElement>("AXChildren").value_or(std::vector<UIElement>{});
    } catch (const std::exception&) {
    }
    std::vector<AXIdentityCatalog::AXItemIdentity> identities;
    for (const UIElement& child : children) {
        // The timeout belongs to the single element object, so the one set on the menu bar does
        // not cover its children.
        child.setMessagingTimeout(kAXMessagingTimeout);
        const auto frame = readOrNothing<Rect>(child, "AXFrame");
        if (!frame) continue;
        identities.push_back({readOrNothing<std::string>(child, "AXIdentifier"),
                              readOrNothing<std::string>(child, "AXTitle"),
                              readOrNothing<std::string>(child, "AXHelp"), *frame});
    }
    return identities;
}

// The frames of the own status items other than the visible divider, which is never a candidate.
std::vector<Rect> dividerCandidateFrames(const std::vector<AXIdentityCatalog::AXItemIdentity>& identities) {
    const std::string visible = title(ControlItemIdentifier::visible);
    std::vector<Rect> frames;
    for (const auto& identity : identities) {
        // The name in either field is enough to exclude a child. One that carries it in neither
        // stays a candidate, so a frame in the result is not certain to be a divider's.
        if (identity.identifier != visible && identity.title != visible) frames.push_back(identity.frame);
    }
    return frames;
}

// Offers the frame as the only choice and without any names, so bestIdentity can decide on the
// geometry alone.
bool corresponds(const Rect& frame, const Rect& bounds) {
    const AXIdentityCatalog::AXItemIdentity identity{std::nullopt, std::nullopt, std::nullopt, frame};
    return AXIdentityCatalog::bestIdentity(bounds, std::span(&identity, 1)).has_value();
}

}  // namespace

std::optional<ControlItemPair> ControlItemPair::identify(MenuBarItemReader& reader, std::vector<MenuBarItem>& items,
                                                         std::optional<WindowID> hiddenWindowID,
                                                         std::optional<WindowID> alwaysHiddenWindowID) {
    // The hidden item has already left `items` by now, so the search for the always-hidden one
    // cannot pick it again.
    const auto pairWith = [&](MenuBarItem hidden, std::string_view line) {
        log().debug(std::string(line));
        auto alwaysHidden = resolveAlwaysHidden(reader, items, alwaysHiddenWindowID);
        return ControlItemPair{std::move(hidden), std::move(alwaysHidden), Resolution::identity};
    };
    if (hiddenWindowID) {
        // Comes before the check for duplicates, because a window ID tells items with the same
        // title apart.
        if (auto hidden = takeFirst(items, hasWindow(*hiddenWindowID))) {
            return pairWith(std::move(*hidden), "ControlItemPair: resolved via window ID");
        }
        // The list may lack a window that still exists, so it is asked for directly. If that fails
        // too, the ID is given up and the later strategies run.
        if (auto hidden = reader.ownWindow(*hiddenWindowID)) {
            log().info("ControlItemPair: recovered hidden control item " + std::to_string(*hiddenWindowID) +
                       " from its own window; it was absent from the " + std::to_string(items.size()) + "-item list");
            auto alwaysHidden = resolveAlwaysHidden(reader, items, alwaysHiddenWindowID);
            return ControlItemPair{std::move(*hidden), std::move(alwaysHidden), Resolution::identity};
        }
    }
    // With a title present twice, the first match by tag or title could be the wrong window, so
    // only the frames may decide. If the always-hidden title is the doubled one, the frames must
    // also have found that divider; if only the hidden title is doubled, a pair with the hidden
    // divider alone is accepted.
    if (const auto duplicates = duplicateControlItemTitles(items); !duplicates.empty()) {
        auto pair = resolveByAXFrames(items);
        if (!pair || (duplicates.contains(title(ControlItemIdentifier::alwaysHidden)) && !pair->alwaysHidden)) {
            log().warning("ControlItemPair: refusing ambiguous same-title control windows without an authoritative "
                          "CG window ID: " + quotedList({duplicates.begin(), duplicates.end()}));
            return std::nullopt;
        }
        log().info("ControlItemPair: resolved duplicate control-item titles via unambiguous current-process AX frames");
        return pair;
    }
    if (auto hidden = takeFirst(items, hasTag(MenuBarItemTag::hiddenControlItem()))) {
        return pairWith(std::move(*hidden), "ControlItemPair: resolved via tag");
    }
    // Catches the application's own item when its title is right but its tag did not match.
    if (auto hidden = takeFirst(items, isOwnItemTitled(title(ControlItemIdentifier::hidden)))) {
        return pairWith(std::move(*hidden), "ControlItemPair: resolved via sourcePID and title");
    }
    if (auto pair = resolveByAXFrames(items)) return pair;
    log().warning("ControlItemPair: unresolved; no strategy identified the hidden control item among " +
                  std::to_string(items.size()) + " item(s)");
    return std::nullopt;
}

std::set<std::string> ControlItemPair::duplicateControlItemTitles(const std::vector<MenuBarItem>& items) {
    std::set<std::string> duplicates;
    for (const auto identifier : {ControlItemIdentifier::hidden, ControlItemIdentifier::alwaysHidden}) {
        const std::string name = title(identifier);
        // Counts by title alone, whichever process owns the item, so a foreign item with a
        // divider's title also makes that title a duplicate.
        const auto count = std::count_if(items.begin(), items.end(), [&](const MenuBarItem& item) { return item.title == name; });
        if (count >= 2) duplicates.insert(name);
    }
    return duplicates;
}

std::optional<MenuBarItem> ControlItemPair::resolveAlwaysHidden(MenuBarItemReader& reader,
                                                               std::vector<MenuBarItem>& items,
                                                               std::optional<WindowID> windowID) {
    // A window ID other than 0 is decisive: if neither the list nor the window itself yields the
    // item, the answer is none, without a try by title or tag. An ID of 0 is treated like a
    // missing one.
    if (windowID && *windowID != 0) {
        if (auto item = takeFirst(items, hasWindow(*windowID))) return item;
        const std::string window = std::to_string(*windowID);
        const std::string list = " the " + std::to_string(items.size()) + "-item list";
        auto item = reader.ownWindow(*windowID);
        if (item) {
            log().info("ControlItemPair: recovered always-hidden control item " + window +
                       " from its own window; it was absent from" + list);
        } else {
            log().debug("ControlItemPair: always-hidden window " + window + " absent from" + list +
                        " and unknown to the window server");
        }
        return item;
    }
    // The title with the process check goes before the tag here, the reverse of the order
    // `identify` uses for the hidden divider.
    if (auto item = takeFirst(items, isOwnItemTitled(title(ControlItemIdentifier::alwaysHidden)))) return item;
    return takeFirst(items, hasTag(MenuBarItemTag::alwaysHiddenControlItem()));
}

// Items are removed only after the correlation has succeeded; each earlier exit leaves `items` as
// it was.
std::optional<ControlItemPair> ControlItemPair::resolveByAXFrames(std::vector<MenuBarItem>& items) {
    auto application = UIElement::forKnownProcessID(::getpid());
    const auto extrasMenuBar = application ? ownExtrasMenuBar(*application) : std::nullopt;
    if (!extrasMenuBar) {
        log().debug("ControlItemPair: strategy 4 (AX frame) unavailable — could not resolve Vell's own extrasMenuBar");
        return std::nullopt;
    }
    application->setMessagingTimeout(kAXMessagingTimeout);
    extrasMenuBar->setMessagingTimeout(kAXMessagingTimeout);
    const auto identities = childIdentities(*extrasMenuBar);
    if (identities.empty()) {
        log().debug("ControlItemPair: strategy 4 (AX frame) unavailable — Vell's extrasMenuBar has no children with "
                    "frames");
        return std::nullopt;
    }
    std::vector<CandidateFrame> candidates;
    for (std::size_t index = 0; index < items.size(); ++index) {
        const MenuBarItem& item = items[index];
        // All items are entered, foreign ones too, so that `index` is the position in `items`;
        // `correlate` does the filtering.
        candidates.push_back({index, item.bounds, item.sourcePID == ::getpid(),
                              item.title == title(ControlItemIdentifier::visible)});
    }
    const auto chosen = correlate(candidates, dividerCandidateFrames(identities));
    if (!chosen) {
        log().debug("ControlItemPair: strategy 4 (AX frame) found no confident correlation among " +
                    std::to_string(items.size()) + " candidate item(s)");
        return std::nullopt;
    }
    // Taken out from the highest index down, so that the other index stays valid.
    std::map<std::size_t, MenuBarItem> taken;
    // A sorted copy, because the order of `chosen` says which item is which divider. With `chosen`
    // as {2, 5}, 5 is erased first and 2 still names the same item; the map then hands both back
    // by their old index.
    auto descending = *chosen;
    std::sort(descending.rbegin(), descending.rend());
    for (const std::size_t index : descending) {
        taken.emplace(index, std::move(items[index]));
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
    }
    // The item matched by the earlier frame becomes the hidden divider and the later one the
    // always-hidden divider, so the roles rest on the order of the accessibility children.
    ControlItemPair pair{std::move(taken.at(chosen->front())), std::nullopt, Resolution::axFrameCorrelation};
    std::string line = "ControlItemPair: strategy 4 (AX frame) matched hidden control item via AX-frame correlation "
                       "(windowID=" + std::to_string(pair.hidden.windowID) + ")";
    if (chosen->size() > 1) {
        pair.alwaysHidden = std::move(taken.at(chosen->back()));
        line += ", alwaysHidden windowID=" + std::to_string(pair.alwaysHidden->windowID);
    }
    log().info(line);
    return pair;
}

// Returns the indices of one or two candidates in the order of the frames. A frame that fits no
// free candidate is passed over: three frames fitting 4, nothing and 7 give {4, 7}.
std::optional<std::vector<std::size_t>> ControlItemPair::correlate(const std::vector<CandidateFrame>& candidates,
                                                                   const std::vector<Rect>& frames) {
    std::vector<std::size_t> chosen;
    for (const Rect& frame : frames) {
        std::vector<std::size_t> matches;
        for (const CandidateFrame& candidate : candidates) {
            // A candidate already chosen is no longer available, so a second frame that fits both
            // 4 and 7 is unambiguous once 4 is taken.
            const bool isFree = std::find(chosen.begin(), chosen.end(), candidate.index) == chosen.end();
            if (candidate.isOwnProcess && !candidate.isVisibleControlItem && isFree &&
                corresponds(frame, candidate.bounds)) {
                matches.push_back(candidate.index);
            }
        }
        // One ambiguous frame rejects the whole result, including a match already made, because a
        // wrong divider would be worse than none.
        if (matches.size() >= 2) return std::nullopt;
        if (matches.size() == 1) chosen.push_back(matches.front());
        // There are two dividers to find, so later frames are not looked at, not even for
        // ambiguity.
        if (chosen.size() == 2) break;
    }
    if (chosen.empty()) return std::nullopt;
    return chosen;
}

}  // namespace vell
