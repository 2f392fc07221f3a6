/*
 * Works out a container's colours from plain values, without touching a widget. The sampled
 * menu-bar colour takes precedence; the Space and the appearance matter only when there is none.
 * The tint decides the overlay and its opacity.
 */
#include "Vell/UI/Kit/MenuBarItemContainerLook.h"

#include "Vell/Foundation/ColorBrightness.h"
#include "Vell/UI/Kit/DefaultLayoutBarColor.h"

namespace vell {

namespace {

// The comparison is strict: a brightness of 0.7 gives black, while exactly 0.67 gives white.
constexpr double kBlackForegroundAbove = 0.67;
const CGColor kContainerBlack{ColorSpace::sRGB, {0, 0, 0, 1}};
const CGColor kContainerWhite{ColorSpace::sRGB, {1, 1, 1, 1}};

std::optional<CGColor> tintOverlayColour(const MenuBarContainerTint& tint) {
    switch (tint.kind) {
        case MenuBarTintKind::solid: return tint.color;
        case MenuBarTintKind::gradient: return tint.gradient.averageColor(std::nullopt, false);
        default: return std::nullopt;
    }
}

}  // namespace

MenuBarItemContainerLook MenuBarItemContainerLook::of(const std::optional<MenuBarAverageColorInfo>& colorInfo,
                                                      bool isFullscreenSpace, const MenuBarContainerTint& tint,
                                                      SystemAppearance appearance) {
    MenuBarItemContainerLook look;
    // Empty when there is no sample or its brightness cannot be told; both cases end in a white
    // foreground.
    const std::optional<double> shade = colorInfo ? brightness(colorInfo->color) : std::nullopt;
    look.foreground = shade && *shade > kBlackForegroundAbove ? kContainerBlack : kContainerWhite;
    look.background = colorInfo           ? colorInfo->color
                      : isFullscreenSpace ? kContainerBlack
                                          : defaultLayoutBarColor(appearance);
    // A sampled colour keeps the tint even on a full-screen Space; only the plain black fallback
    // goes without.
    if (colorInfo || !isFullscreenSpace) look.overlay = tintOverlayColour(tint);
    // Set even when there is no overlay, so a reader must check overlay first.
    look.overlayOpacity = tint.opacity;
    return look;
}

}  // namespace vell
