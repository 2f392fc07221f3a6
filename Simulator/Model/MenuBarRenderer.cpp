#include "Simulator/Model/MenuBarRenderer.h"

#include "Simulator/Model/Canvas.h"
#include "Simulator/Model/PixelFont.h"

#include <cmath>

namespace vell::sim {

namespace {

constexpr Rgba kBarColour{236, 236, 238, 255};
constexpr Rgba kNotchColour{0, 0, 0, 255};
constexpr Rgba kTextColour{20, 20, 20, 255};
constexpr double kMenuTitleInset = 14;

int toPixels(double points, double scale) { return static_cast<int>(std::lround(points * scale)); }

void drawApplicationName(Canvas& canvas, const World& world, const Display& display) {
    const auto frontmost = world.frontmost();
    const Process* application = frontmost ? world.process(*frontmost) : nullptr;
    if (!application) return;
    const int pixel = std::max(1, toPixels(1, display.backingScale));
    const int y = (canvas.height() - pixelFont::kGlyphHeight * pixel) / 2;
    canvas.drawText(application->name, toPixels(kMenuTitleInset, display.backingScale), y, pixel, kTextColour);
}

}  // namespace

ItemImage renderMenuBarWindow(const World& world, DisplayID id) {
    const Display* display = world.display(id);
    if (!display) return {};
    const double scale = display->backingScale;
    Canvas canvas(toPixels(display->frame.width(), scale), toPixels(display->menuBarHeight, scale), kBarColour);
    drawApplicationName(canvas, world, *display);
    if (const auto notch = display->notchFrame()) {
        canvas.fillRect(toPixels(notch->minX() - display->frame.minX(), scale), 0, toPixels(notch->width(), scale),
                        toPixels(notch->height(), scale), kNotchColour);
    }
    return std::move(canvas).take(scale);
}

ItemImage renderMenuBar(const World& world, DisplayID id) {
    const Display* display = world.display(id);
    if (!display) return {};
    const double scale = display->backingScale;
    ItemImage bar = renderMenuBarWindow(world, id);
    Canvas full(bar.width, bar.height, kBarColour);
    full.drawImage(bar, 0, 0);
    for (const StatusItem* item : world.itemsLeftToRight(id)) {
        const Window* window = world.windows().find(item->window);
        if (!window->onScreen) continue;
        full.drawImage(world.itemWindowImage(item->id), toPixels(window->bounds.minX() - display->frame.minX(), scale),
                       toPixels(window->bounds.minY() - display->frame.minY(), scale));
    }
    return std::move(full).take(scale);
}

}  // namespace vell::sim
