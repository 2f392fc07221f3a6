#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Vell/Foundation/SpaceInfo.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceConfigurationV2.h"

namespace vell {

class Host;

// What a backdrop in the menu bar's colours (Vell/UI/Kit/MenuBarItemContainer.h) follows, apart from the widget, so
// that what hands it on needs no widget: the stored appearance, the active Space and the machine whose appearance it
// draws in. All of it must outlive the backdrop.
struct MenuBarItemContainerDependencies {
    // The appearance manager's stored configuration.
    const Observable<MenuBarAppearanceConfigurationV2>& configuration;
    const Observable<SpaceInfo>& activeSpace;
    Host& host;
};

}  // namespace vell
