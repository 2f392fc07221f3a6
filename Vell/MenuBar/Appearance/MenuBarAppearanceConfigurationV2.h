#pragma once

#include "Vell/MenuBar/Appearance/MenuBarAppearanceKinds.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearancePartialConfiguration.h"
#include "Vell/MenuBar/Appearance/MenuBarShapeInfo.h"
#include "Vell/MenuBar/Appearance/VellBarAppearance.h"
#include "Vell/Vocabulary/SystemAppearance.h"

namespace vell {

class Host;
struct ResolvedVellBarAppearance;

// The whole menu-bar appearance. The shape, its caps, `isInset` and the margins are shared by all modes; the
// caps of the shape kinds not selected are kept so that selecting a kind again brings them back.
struct MenuBarAppearanceConfigurationV2 {
    MenuBarAppearancePartialConfiguration lightModeConfiguration;  // In force in light appearance when dynamic.
    MenuBarAppearancePartialConfiguration darkModeConfiguration;   // In force in dark appearance when dynamic.
    MenuBarAppearancePartialConfiguration staticConfiguration;     // In force when not dynamic.
    MenuBarShapeKind shapeKind;
    MenuBarFullShapeInfo fullShapeInfo;
    MenuBarSplitShapeInfo splitShapeInfo;
    MenuBarNotchShapeInfo notchShapeInfo;
    bool isInset;  // Drawn inset on screens with a notch.
    double leftMargin;
    double rightMargin;
    double notchMargin;
    bool isDynamic;
    VellBarAppearance vellBarAppearance;

    // No shape (all caps round), inset, no margins, not dynamic, the partial and bar defaults; made once and
    // shared.
    static const MenuBarAppearanceConfigurationV2& defaultConfiguration();

    // The partial configuration in force: the dark or light one by the application's effective appearance when
    // dynamic, else the static one. The appearance is read at each call, so a switch shows at the next one.
    const MenuBarAppearancePartialConfiguration& currentPartialConfiguration(Host& host) const;
    // The same choice for an appearance already read.
    const MenuBarAppearancePartialConfiguration& currentPartialConfiguration(SystemAppearance appearance) const;
    // Whether the shape in use has a round end cap; never without a shape.
    bool hasRoundedShape() const;
    // The Zel bar's look under the application's effective appearance now.
    ResolvedVellBarAppearance resolvedVellBarAppearance(Host& host) const;
    // Whether anything is drawn over the menu bar under the application's effective appearance now: a shape, or
    // the mode in force's shadow, menu-bar border, tint or background. The Zel bar's border and look, colours,
    // opacities, widths and margins draw nothing there by themselves.
    bool needsOverlayPanels(Host& host) const;

    bool operator==(const MenuBarAppearanceConfigurationV2&) const = default;
};

namespace Defaults {

// The appearance the settings, the appearance manager and the profiles start from: a copy of the built-in
// configuration, made once on first use.
const MenuBarAppearanceConfigurationV2& defaultAppearanceConfiguration();

}  // namespace Defaults

}  // namespace vell
