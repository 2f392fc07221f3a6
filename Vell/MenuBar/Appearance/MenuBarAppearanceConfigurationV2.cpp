/*
 * Builds the default appearance and answers questions about one configuration. Those that take a
 * Host first turn its effective appearance name into a SystemAppearance, then work from that value
 * and the configuration's own fields. Choosing the mode in force is the shared step: the test for
 * overlay panels looks at the chosen mode together with the shape, which is common to all modes.
 */
#include "Vell/MenuBar/Appearance/MenuBarAppearanceConfigurationV2.h"

#include "Platform/Host/Host.h"
#include "Vell/MenuBar/Appearance/ResolvedVellBarAppearance.h"

namespace vell {

namespace {

constexpr MenuBarFullShapeInfo roundCaps() {
    return {.leadingEndCap = MenuBarEndCap::round, .trailingEndCap = MenuBarEndCap::round};
}

SystemAppearance effectiveAppearanceOf(Host& host) { return systemAppearance(host.effectiveAppearanceName()); }

}  // namespace

const MenuBarAppearanceConfigurationV2& MenuBarAppearanceConfigurationV2::defaultConfiguration() {
    // Made on the first call and kept until the program ends, so callers may hold the returned
    // reference.
    static const MenuBarAppearanceConfigurationV2 configuration{
        .lightModeConfiguration = MenuBarAppearancePartialConfiguration::defaultConfiguration(),
        .darkModeConfiguration = MenuBarAppearancePartialConfiguration::defaultConfiguration(),
        .staticConfiguration = MenuBarAppearancePartialConfiguration::defaultConfiguration(),
        .shapeKind = MenuBarShapeKind::noShape,
        .fullShapeInfo = roundCaps(),
        .splitShapeInfo = {.leading = roundCaps(), .trailing = roundCaps()},
        .notchShapeInfo = {.leading = roundCaps(), .trailing = roundCaps()},
        .isInset = true,
        .leftMargin = 0,
        .rightMargin = 0,
        .notchMargin = 0,
        .isDynamic = false,
        .vellBarAppearance = VellBarAppearance::defaultAppearance(),
    };
    return configuration;
}

const MenuBarAppearancePartialConfiguration& MenuBarAppearanceConfigurationV2::currentPartialConfiguration(
    Host& host) const {
    // The reference leads into this configuration and must not outlive it.
    return currentPartialConfiguration(effectiveAppearanceOf(host));
}

const MenuBarAppearancePartialConfiguration& MenuBarAppearanceConfigurationV2::currentPartialConfiguration(
    SystemAppearance appearance) const {
    // `appearance` plays no part unless the configuration is dynamic.
    if (!isDynamic) return staticConfiguration;
    return appearance == SystemAppearance::dark ? darkModeConfiguration : lightModeConfiguration;
}

bool MenuBarAppearanceConfigurationV2::hasRoundedShape() const {
    const auto round = [](const MenuBarFullShapeInfo& info) {
        // One round cap is enough: a split shape with three square caps and one round one counts
        // as round.
        return info.leadingEndCap == MenuBarEndCap::round || info.trailingEndCap == MenuBarEndCap::round;
    };
    switch (shapeKind) {
    case MenuBarShapeKind::noShape: return false;
    case MenuBarShapeKind::full: return round(fullShapeInfo);
    case MenuBarShapeKind::split: return round(splitShapeInfo.leading) || round(splitShapeInfo.trailing);
    case MenuBarShapeKind::notch: return round(notchShapeInfo.leading) || round(notchShapeInfo.trailing);
    }
    // Reached only if shapeKind holds a number outside its enumerators; the switch returns for
    // each of the four.
    return false;
}

ResolvedVellBarAppearance MenuBarAppearanceConfigurationV2::resolvedVellBarAppearance(Host& host) const {
    return ResolvedVellBarAppearance::of(*this, effectiveAppearanceOf(host));
}

bool MenuBarAppearanceConfigurationV2::needsOverlayPanels(Host& host) const {
    // backgroundHasShadow and backgroundHasBorder are not tested, so without a background kind or
    // another reason they bring up no panels.
    const MenuBarAppearancePartialConfiguration& mode = currentPartialConfiguration(host);
    return mode.hasShadow || mode.borderOnMenuBar || mode.tintKind != MenuBarTintKind::noTint ||
           shapeKind != MenuBarShapeKind::noShape || mode.backgroundKind != MenuBarBackgroundKind::none;
}

const MenuBarAppearanceConfigurationV2& Defaults::defaultAppearanceConfiguration() {
    static const MenuBarAppearanceConfigurationV2 configuration = MenuBarAppearanceConfigurationV2::defaultConfiguration();
    return configuration;
}

}  // namespace vell
