#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Platform/Graphics/CGImage.h"
#include "Vell/ImageCache/CapturedImage.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vell {

// What the Zel bar draws for one item: its capture, sized in points by the capture's scale; or, as an icon, its
// application's icon (preferred over a capture when application icons are chosen, and the stand-in without one)
// or the generic "menubar.rectangle" symbol named after the item for accessibility. Icons are drawn square at
// 0.82 of the menu bar's height, captures that high with their proportions kept, and either at its own size
// while no menu-bar height is known or the picture has no height.
struct ZelBarItemPicture {
    static constexpr std::string_view kGenericSymbol = "menubar.rectangle";
    static constexpr double kIconShare = 0.82;
    // A symbol's own size, that of a menu-bar icon.
    static constexpr Size kSymbolSize{16, 16};

    enum class Kind { capture, icon };

    // Where the picture comes from; the fallback icon is asked for only when it is needed.
    struct Sources {
        std::optional<CapturedImage> capture;
        std::function<ImageRef()> fallbackIcon;
        bool prefersAppIcon = false;
        // Whether the platform can draw the named symbol.
        std::function<bool(std::string_view name)> hasSymbol;
    };

    Kind kind = Kind::icon;
    // The bitmap of a capture or an application icon; null for the symbol.
    ImageRef bitmap;
    // The symbol drawn without a bitmap, with what accessibility reads for it.
    std::optional<std::string> symbolName;
    std::string accessibilityDescription;
    Size size;

    // None when not even the symbol can be drawn.
    static std::optional<ZelBarItemPicture> choose(const Sources& sources, const std::string& displayName);

    // The size it is drawn at under a menu bar `maxHeight` high (none when unknown).
    Size drawnSize(std::optional<double> maxHeight) const;
    // The width the item takes in a grid column under a menu bar `menuBarHeight` high (known to be positive):
    // the drawn width, which for a picture without height is its own.
    double predictedWidth(double menuBarHeight) const { return drawnSize(menuBarHeight).width; }
};

}  // namespace vell
