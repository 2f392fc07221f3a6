/*
 * Works out what the bar shows from one set of inputs: heights, paddings, tint, outlines, status
 * text and log lines. The constructor resolves the appearance once, and the methods derive
 * everything else from that and the inputs at each call, changing neither. `itemArea()` makes the
 * central choice, which `status()` combines with the timers' flags to find a text. A new state of
 * the bar therefore needs a new model.
 */
#include "Vell/ZelBar/Views/ZelBarContentModel.h"

#include "Platform/Concurrency/MainActor.h"
#include "Shared/Diagnostics/DoubleDescription.h"
#include "Vell/Foundation/ColorBrightness.h"

namespace vell {

namespace {

std::string_view booleanText(bool value) { return value ? "true" : "false"; }

std::string sectionText(MenuBarSectionName section) { return std::string(logString(section)); }

}  // namespace

// `resolved_` is made from `inputs_` after the argument has been moved from, so `inputs_` has to
// stay declared before it.
ZelBarContentModel::ZelBarContentModel(Inputs inputs)
    : inputs_(std::move(inputs)), resolved_(ResolvedVellBarAppearance::of(inputs_.configuration, inputs_.appearance)) {
    requireMainActor();
}

// An estimate of 37 gives 30 for an inset shape on a notched screen. All three conditions are
// needed for the reduction; otherwise the row is as high as the estimate.
double ZelBarContentModel::contentHeight() const {
    requireMainActor();
    const MenuBarAppearanceConfigurationV2& configuration = inputs_.configuration;
    const bool insetBesideNotch =
        configuration.shapeKind != MenuBarShapeKind::noShape && configuration.isInset && hasNotch();
    return inputs_.menuBarHeightEstimate - (insetBesideNotch ? kNotchInsetReduction : 0);
}

// Without a sampled colour, or without a brightness for it, the background counts as dark, as does
// a brightness of exactly 0.67.
bool ZelBarContentModel::isLightBackground() const {
    requireMainActor();
    if (!inputs_.colorInfo) return false;
    const std::optional<double> value = brightness(inputs_.colorInfo->color);
    return value && *value > kLightBackgroundBrightness;
}

std::optional<double> ZelBarContentModel::itemMaxHeight() const {
    requireMainActor();
    if (inputs_.menuBarHeightEstimate <= 0) return std::nullopt;
    return inputs_.menuBarHeightEstimate;
}

ZelBarItemViewModel::BarContext ZelBarContentModel::itemBarContext() const {
    return {itemMaxHeight(), resolved_.hasRoundedShape, inputs_.tooltipDelay, isLightBackground()};
}

MenuBarContainerTint ZelBarContentModel::tint() const {
    return {resolved_.tintKind, resolved_.tintColor, resolved_.tintGradient, resolved_.tintOpacity};
}

ZelBarContentModel::ItemArea ZelBarContentModel::itemArea() const {
    requireMainActor();
    // The section is asked first: one other than the visible that has no items gives
    // `emptySection` even when the whole cache is empty. An empty visible section passes on, and
    // gives an arrangement of no items if the cache holds items elsewhere.
    if (inputs_.section != MenuBarSectionName::visible && sectionItems().empty()) return ItemArea::emptySection;
    if (inputs_.itemCache.managedItems().empty()) return ItemArea::unavailable;
    return ItemArea::arrangement;
}

std::optional<ZelBarContentModel::Status> ZelBarContentModel::status(LoadingFlags flags) const {
    requireMainActor();
    // Each status heeds one flag only: an empty section the grace period, an unavailable cache the
    // time-out. The permissions link comes with the second alone.
    switch (itemArea()) {
    case ItemArea::emptySection: return Status{flags.cacheGracePeriodActive ? kLoadingText : kNoItemsText};
    case ItemArea::unavailable:
        return flags.loadingTimedOut ? Status{kUnableToLoadText, true} : Status{kLoadingText};
    case ItemArea::arrangement: return std::nullopt;
    }
    return std::nullopt;
}

ZelBarItemArrangement ZelBarContentModel::arrangement() const {
    return ZelBarItemArrangement({.layout = inputs_.display.zelBarLayout,
                                  .itemCount = sectionItems().size(),
                                  .gridColumns = inputs_.display.gridColumns,
                                  .itemSpacingOffset = inputs_.display.itemSpacingOffset,
                                  .contentHeight = contentHeight(),
                                  .menuBarHeightEstimate = inputs_.menuBarHeightEstimate,
                                  .screen = inputs_.screen,
                                  .hasNotch = hasNotch(),
                                  .hasRoundedShape = resolved_.hasRoundedShape});
}

ZelBarContentModel::Padding ZelBarContentModel::itemsPadding() const {
    return {kItemsSidePadding, hasNotch() && resolved_.hasRoundedShape ? kNotchedRoundedItemsPadding : 0};
}

VellBarBorderShape ZelBarContentModel::clipShape() const {
    requireMainActor();
    const bool rounded = resolved_.hasRoundedShape;
    // A content height of 30 gives a radius of 15 for a rounded bar, which makes its ends half
    // circles, and 7.5 for any other.
    return {.cornerRadius = contentHeight() * (rounded ? 0.5 : 0.25),
            .cornerStyle = rounded ? VellBarBorderShape::CornerStyle::circular
                                   : VellBarBorderShape::CornerStyle::continuous};
}

std::optional<VellBarBorderShape> ZelBarContentModel::borderShape() const {
    requireMainActor();
    if (!resolved_.hasBorder) return std::nullopt;
    VellBarBorderShape shape = clipShape();
    shape.omitTopEdge = !resolved_.hasRoundedShape;
    // A stroke lies half on each side of its path, so a border 2 wide is drawn along a path 1
    // further in and stays within the clip. The inset takes the same 1 off the radius, which keeps
    // the border's corners in line with the clip's.
    return shape.inset(resolved_.borderWidth / 2);
}

// An estimate that is not positive is logged unchanged as the menu bar's height but as 0 for the
// items' maximum height, which has no value then.
std::string ZelBarContentModel::appearedMessage() const {
    requireMainActor();
    const double estimate = inputs_.menuBarHeightEstimate;
    return "ZelBarContentView appeared: displayID=" + std::to_string(inputs_.screen.displayID) +
           " backingScaleFactor=" + doubleDescription(inputs_.screen.backingScaleFactor) +
           " hasNotch=" + std::string(booleanText(hasNotch())) + " contentHeight=" + doubleDescription(contentHeight()) +
           " itemMaxHeight=" + doubleDescription(estimate > 0 ? estimate : 0) +
           " menuBarHeight=" + doubleDescription(estimate) + " layout=" +
           std::string(detail::kZelBarLayoutNames[static_cast<std::size_t>(inputs_.display.zelBarLayout)]) +
           " items=" + std::to_string(sectionItems().size()) + " section=" + sectionText(inputs_.section);
}

std::string ZelBarContentModel::gracePeriodChangedMessage(bool active) const {
    return "ZelBar content: grace period changed to " + std::string(booleanText(active)) + " for section " +
           sectionText(inputs_.section) + " — items still empty: " + std::string(booleanText(itemsStillEmpty()));
}

std::string ZelBarContentModel::emptySectionTimeOutChangedMessage(bool timedOut) const {
    return "ZelBar content: loading timeout changed to " + std::string(booleanText(timedOut)) + " for section " +
           sectionText(inputs_.section) + " — items still empty: " + std::string(booleanText(itemsStillEmpty()));
}

// The flag picks the text as it does in `status()`, so the line matches the view only if both are
// given the same value.
std::string ZelBarContentModel::emptySectionShownMessage(bool gracePeriodActive) const {
    return "ZelBar content: showing '" + std::string(gracePeriodActive ? "Loading…" : "No items") +
           "' for section " + sectionText(inputs_.section) + " (grace period active: " +
           std::string(booleanText(gracePeriodActive)) + ")";
}

// Being static, it cannot check what it states: the caller must know that the item area is
// `unavailable`.
std::string ZelBarContentModel::unavailableTimeOutChangedMessage(bool timedOut) {
    return "ZelBar content: loading timeout changed to " + std::string(booleanText(timedOut)) +
           " — itemCache.managedItems is still EMPTY";
}

std::string ZelBarContentModel::unavailableShownMessage() {
    return "ZelBar content: showing 'Loading menu bar items…' — itemCache.managedItems is EMPTY. This means the item "
           "cache has never been populated.";
}

}  // namespace vell
