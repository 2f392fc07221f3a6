#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/Subscription.h"
#include "Platform/Graphics/CGImage.h"
#include "Platform/Screens/Screen.h"
#include "Vell/Foundation/SpaceInfo.h"
#include "Vell/ImageCache/CapturedImage.h"
#include "Vell/ItemManager/ItemCacheSource.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceConfigurationV2.h"
#include "Vell/Vocabulary/DisplayZelBarConfiguration.h"
#include "Vell/Vocabulary/MenuBarAverageColorInfo.h"
#include "Vell/ZelBar/ZelBarItemActions.h"
#include "Vell/ZelBar/ZelBarPermissionsCheck.h"

#include <functional>
#include <optional>

namespace vell {

class Host;
class Screens;
class Workspace;

// What the Zel bar's content is drawn from for one section on one display, as the application hands it over
// (ZelBarHost::zelBarContentDependencies): the appearance, the Space and the sampled colour, the items and their
// pictures, the display's settings and the item's clicks. All of it outlives the content. Main thread only.
struct ZelBarContentSources {
    const Observable<MenuBarAppearanceConfigurationV2>& configuration;
    const Observable<SpaceInfo>& activeSpace;
    const Observable<std::optional<MenuBarAverageColorInfo>>& colorInfo;
    const ItemCacheSource& itemCache;
    // Whose running applications name the items.
    Workspace& workspace;
    Host& host;
    Screens& screens;
    // The display's Zel-bar settings, and a word after any of them changes.
    std::function<DisplayZelBarConfiguration(DisplayID)> displayConfiguration;
    std::function<Subscription(std::function<void()>)> observeDisplayConfigurations;
    std::function<double(const Screen&)> menuBarHeightEstimate;
    // The advanced settings the item views read.
    std::function<double()> tooltipDelay;
    std::function<bool()> prefersAppIcon;
    std::function<std::optional<CapturedImage>(const MenuBarItemTag&)> image;
    // A word after the pictures change; none where they never do.
    std::function<Subscription(std::function<void()>)> observeImages;
    std::function<ImageRef(const MenuBarItem&)> fallbackIcon;
    // The clicks of one item, forwarded to the real item.
    std::function<ZelBarItemActions(const MenuBarItem&)> itemActions;
    ZelBarPermissionsCheck permissionsCheck;
};

}  // namespace vell
