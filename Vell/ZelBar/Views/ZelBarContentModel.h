#pragma once

#include "Platform/Screens/Screen.h"
#include "Vell/ItemManager/ItemCache/ItemCache.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceConfigurationV2.h"
#include "Vell/MenuBar/Appearance/ResolvedVellBarAppearance.h"
#include "Vell/UI/Kit/MenuBarContainerTint.h"
#include "Vell/Vocabulary/DisplayZelBarConfiguration.h"
#include "Vell/Vocabulary/MenuBarAverageColorInfo.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"
#include "Vell/Vocabulary/SystemAppearance.h"
#include "Vell/ZelBar/Views/VellBarBorderShape.h"
#include "Vell/ZelBar/Views/ZelBarItemArrangement.h"
#include "Vell/ZelBar/Views/ZelBarItemViewModel.h"

#include <optional>
#include <string>
#include <vector>

namespace vell {

// What the Zel bar draws for one section on one screen, from the values it reads at one drawing, without a display:
// the row height (the menu bar's, 7 points less for an inset shape on a notched screen), the resolved look, whether
// the sampled menu-bar colour is light (brightness above 0.67), the paddings, the clip and the border outline, and
// what the item area shows: a hidden section without items says it is loading for the grace period and then that
// it has none; an empty item cache says it is loading until the time-out and then that the items could not be
// loaded, with the link to the permissions; otherwise the items, arranged. The visible section never says it has
// no items. Main thread only.
class ZelBarContentModel {
public:
    static constexpr double kOuterPadding = 5;
    static constexpr double kItemsSidePadding = 3;
    // Above and below the items on a notched screen under a rounded bar.
    static constexpr double kNotchedRoundedItemsPadding = 2;
    static constexpr double kStatusSidePadding = 10;
    static constexpr double kNotchInsetReduction = 7;
    static constexpr double kLightBackgroundBrightness = 0.67;

    static constexpr std::string_view kLoadingText = "Loading menu bar items…";
    static constexpr std::string_view kNoItemsText = "No items in this section";
    static constexpr std::string_view kUnableToLoadText = "Unable to load menu bar items";
    static constexpr std::string_view kCheckPermissionsText = "Check permissions";

    // The values read at one drawing.
    struct Inputs {
        Screen screen;
        MenuBarSectionName section = MenuBarSectionName::hidden;
        double menuBarHeightEstimate = 0;
        MenuBarAppearanceConfigurationV2 configuration;
        // The application's effective appearance, which picks the partial configuration of a dynamic one.
        SystemAppearance appearance = SystemAppearance::light;
        std::optional<MenuBarAverageColorInfo> colorInfo;
        DisplayZelBarConfiguration display;
        ItemCache itemCache;
        double tooltipDelay = 0.5;
        bool prefersAppIcon = false;
    };

    // The loading timers' flags at that drawing.
    struct LoadingFlags {
        bool cacheGracePeriodActive = true;
        bool loadingTimedOut = false;
    };

    enum class ItemArea { emptySection, unavailable, arrangement };

    // A status view's text and whether the permissions link follows it.
    struct Status {
        std::string_view text;
        bool offersCheckPermissions = false;
        bool operator==(const Status&) const = default;
    };

    struct Padding {
        double horizontal = 0;
        double vertical = 0;
        bool operator==(const Padding&) const = default;
    };

    explicit ZelBarContentModel(Inputs inputs);

    const Inputs& inputs() const { return inputs_; }
    bool hasNotch() const { return inputs_.screen.auxiliaryTopLeftArea.has_value(); }
    double contentHeight() const;
    const ResolvedVellBarAppearance& resolvedAppearance() const { return resolved_; }
    bool isLightBackground() const;
    // The menu bar's height for the item views; none while it is not positive.
    std::optional<double> itemMaxHeight() const;
    ZelBarItemViewModel::BarContext itemBarContext() const;
    MenuBarContainerTint tint() const;

    // The section's items in the cache's order; none without a list for it.
    const std::vector<MenuBarItem>& sectionItems() const { return inputs_.itemCache.items(inputs_.section); }
    ItemArea itemArea() const;
    // The status text of a status view; for the arrangement none.
    std::optional<Status> status(LoadingFlags flags) const;
    ZelBarItemArrangement arrangement() const;
    double itemAreaHeight() const { return arrangement().itemAreaHeight(itemArea() != ItemArea::arrangement); }

    // Around the item area inside the container.
    Padding itemsPadding() const;
    // The container's clip: the whole outline, not inset.
    VellBarBorderShape clipShape() const;
    // The border's outline, open at the top on a bar with square corners, inset by half the border's width; none
    // without a border.
    std::optional<VellBarBorderShape> borderShape() const;
    // The widest the bar may be, its outer padding included: its screen's width.
    double maximumWidth() const { return inputs_.screen.frame.width(); }

    // The log lines of the content's category.
    std::string appearedMessage() const;
    std::string gracePeriodChangedMessage(bool active) const;
    std::string emptySectionTimeOutChangedMessage(bool timedOut) const;
    std::string emptySectionShownMessage(bool gracePeriodActive) const;
    static std::string unavailableTimeOutChangedMessage(bool timedOut);
    static std::string unavailableShownMessage();

private:
    bool itemsStillEmpty() const { return sectionItems().empty(); }

    Inputs inputs_;
    ResolvedVellBarAppearance resolved_;
};

}  // namespace vell
