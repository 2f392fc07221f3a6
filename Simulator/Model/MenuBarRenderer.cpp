/*
 * Paints a display's menu bar in layers: the bar's colour, the frontmost application's name, the
 * notch and, for the full bar, the status items' images. Both public functions get the lower
 * layers from drawMenuBarWindow() and return a default image for an unknown display. Horizontal
 * places are taken relative to the display's frame before they are scaled to pixels.
 */
#include "Simulator/Model/MenuBarRenderer.h"

#include "Simulator/Model/Canvas.h"

namespace vell::sim {

namespace {

constexpr Rgba kBarColour{236, 236, 238, 255};
constexpr Rgba kNotchColour{0, 0, 0, 255};
constexpr Rgba kTextColour{20, 20, 20, 255};
constexpr double kMenuTitleInset = 14;

// The bar lets half of a desktop picture's set colour through; over the default picture it keeps its own.
Rgba barColourOver(const Display& display) {
    if (!display.wallpaperColour) return kBarColour;
    const auto half = [](std::uint8_t bar, std::uint8_t wallpaper) {
        // The sum is computed as an int, so it can't overflow, and the added 1 rounds halves up:
        // 236 over 101 gives 338 / 2 = 169.
        return static_cast<std::uint8_t>((bar + wallpaper + 1) / 2);
    };
    const auto& [red, green, blue] = *display.wallpaperColour;
    return {half(kBarColour.red, red), half(kBarColour.green, green), half(kBarColour.blue, blue), 255};
}

void drawApplicationName(Canvas& canvas, const World& world, const Display& display) {
    const auto frontmost = world.frontmost();
    const Process* application = frontmost ? world.process(*frontmost) : nullptr;
    if (!application || application->mainMenuHidden) return;
    // A font pixel is one point wide: at scale 2 it covers 2 pixels, and in a bar 48 pixels tall
    // the text starts at row (48 - 14) / 2 = 17.
    const int pixel = pixelsPerPoint(display.backingScale);
    canvas.drawText(application->name, toPixels(kMenuTitleInset, display.backingScale),
                    centredTextTop(canvas.height(), pixel), pixel, kTextColour);
}

// The bar, the application's name and the notch, on a canvas the status items can still be drawn on.
Canvas drawMenuBarWindow(const World& world, const Display& display) {
    const double scale = display.backingScale;
    Canvas canvas(toPixels(display.frame.width(), scale), toPixels(display.menuBarHeight, scale), barColourOver(display));
    drawApplicationName(canvas, world, display);
    // Painted after the name, so that a long name ends up behind the notch.
    if (const auto notch = display.notchFrame()) {
        canvas.fillRect(toPixels(notch->minX() - display.frame.minX(), scale), 0, toPixels(notch->width(), scale),
                        toPixels(notch->height(), scale), kNotchColour);
    }
    return canvas;
}

}  // namespace

ItemImage renderMenuBarWindow(const World& world, DisplayID id) {
    const Display* display = world.display(id);
    if (!display) return {};
    return drawMenuBarWindow(world, *display).take(display->backingScale);
}

ItemImage renderMenuBar(const World& world, DisplayID id) {
    const Display* display = world.display(id);
    if (!display) return {};
    const double scale = display->backingScale;
    Canvas bar = drawMenuBarWindow(world, *display);
    for (const StatusItem* item : world.itemsLeftToRight(id)) {
        const Window* window = world.windows().find(item->window);
        if (!window->onScreen) continue;
        // Window bounds share the display frame's coordinates: on a display starting at x = 1440,
        // a window at 2000 lands 560 points in, pixel 1120 at scale 2.
        bar.drawImage(world.itemWindowImage(item->id), toPixels(window->bounds.minX() - display->frame.minX(), scale),
                      toPixels(window->bounds.minY() - display->frame.minY(), scale));
    }
    // take() consumes the canvas, so `bar` must not be used after this.
    return std::move(bar).take(scale);
}

}  // namespace vell::sim
