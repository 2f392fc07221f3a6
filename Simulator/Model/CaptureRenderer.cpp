#include "Simulator/Model/CaptureRenderer.h"

#include "Simulator/Model/Canvas.h"
#include "Simulator/Model/MenuBarRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vell::sim {

namespace {

constexpr Rgba kDesktopColour{46, 92, 150, 255};
constexpr Rgba kWindowColour{246, 246, 246, 255};
constexpr Rgba kTitleBarColour{222, 222, 226, 255};
constexpr Rgba kTitleColour{40, 40, 40, 255};
constexpr double kTitleBarHeight = 28;

ItemImage clearImage(int width, int height, double scale) { return Canvas(width, height, kClear).take(scale); }

// An ordinary window or a menu: a pale panel with its title in a bar along the top.
ItemImage renderPanel(const Window& window, double scale) {
    Canvas canvas(toPixels(window.bounds.width(), scale), toPixels(window.bounds.height(), scale), kWindowColour);
    const int titleBarHeight = toPixels(kTitleBarHeight, scale);
    canvas.fillRect(0, 0, canvas.width(), titleBarHeight, kTitleBarColour);
    const int pixel = pixelsPerPoint(scale);
    canvas.drawText(window.title.value_or(""), toPixels(10, scale), centredTextTop(titleBarHeight, pixel), pixel,
                    kTitleColour);
    return std::move(canvas).take(scale);
}

// What the window shows, at its display's backing scale; the wallpaper is filled in place instead.
ItemImage contentOf(const World& world, const Window& window, double scale) {
    switch (window.role) {
        case WindowRole::menuBar: return renderMenuBarWindow(world, window.display);
        case WindowRole::statusItem:
            if (const StatusItem* item = world.statusItemWithWindow(window.number))
                return world.itemWindowImage(item->id);
            return {};
        case WindowRole::wallpaper:
        case WindowRole::ordinary:
        case WindowRole::menu: return renderPanel(window, scale);
    }
    return {};
}

// Straight-alpha source over: unlike the canvas, which paints over opaque bars, captures start out clear, so
// a pixel over nothing keeps its own colour.
void compositeOver(ItemImage& target, const ItemImage& source, int left, int top) {
    for (int row = std::max(0, -top); row < source.height && top + row < target.height; ++row) {
        for (int column = std::max(0, -left); column < source.width && left + column < target.width; ++column) {
            const auto* over = &source.rgba[pixelOffset(source, column, row)];
            auto* under = &target.rgba[pixelOffset(target, left + column, top + row)];
            const double overAlpha = over[3] / 255.0;
            const double underAlpha = under[3] / 255.0 * (1 - overAlpha);
            const double alpha = overAlpha + underAlpha;
            if (alpha <= 0) continue;
            for (int channel = 0; channel < 3; ++channel) {
                under[channel] = static_cast<std::uint8_t>(
                    std::lround((over[channel] * overAlpha + under[channel] * underAlpha) / alpha));
            }
            under[3] = static_cast<std::uint8_t>(std::lround(alpha * 255));
        }
    }
}

Rgba wallpaperColourOf(const World& world, const Window& window) {
    const Display* display = world.display(window.display);
    if (!display || !display->wallpaperColour) return kDesktopColour;
    const auto& [red, green, blue] = *display->wallpaperColour;
    return {red, green, blue, 255};
}

bool isCaptured(const CaptureRequest& request, WindowNumber number) {
    const bool listed = std::find(request.windows.begin(), request.windows.end(), number) != request.windows.end();
    return listed == request.includingWindows;
}

}  // namespace

ItemImage resampled(const ItemImage& image, int width, int height) {
    if (image.width == width && image.height == height) return image;
    ItemImage target = clearImage(width, height, image.scale);
    if (image.width <= 0 || image.height <= 0) return target;
    for (int y = 0; y < height; ++y) {
        const int sourceY = std::min(image.height - 1, static_cast<int>((y + 0.5) * image.height / height));
        for (int x = 0; x < width; ++x) {
            const int sourceX = std::min(image.width - 1, static_cast<int>((x + 0.5) * image.width / width));
            std::copy_n(&image.rgba[pixelOffset(image, sourceX, sourceY)], 4, &target.rgba[pixelOffset(target, x, y)]);
        }
    }
    return target;
}

ItemImage renderCapture(const World& world, const CaptureRequest& request) {
    const Display* display = world.display(request.display);
    if (!display) return {};
    const Rect source = request.sourceRect.value_or(makeRect(0, 0, display->frame.width(), display->frame.height()));
    const auto width = static_cast<int>(request.width.value_or(toPixels(source.width(), display->backingScale)));
    const auto height = static_cast<int>(request.height.value_or(toPixels(source.height(), display->backingScale)));
    const double xScale = width / source.width();
    const double yScale = height / source.height();
    const Rect shown = makeRect(display->frame.minX() + source.minX(), display->frame.minY() + source.minY(),
                                source.width(), source.height());
    ItemImage capture = clearImage(width, height, xScale);
    const CaptureArea area{shown.origin, xScale, yScale, display->backingScale};
    const auto& stack = world.windows().frontToBack();
    for (auto number = stack.rbegin(); number != stack.rend(); ++number) {
        const Window& window = *world.windows().find(*number);
        if (!window.onScreen || !window.bounds.intersects(shown) || !isCaptured(request, window.number)) continue;
        drawWindow(capture, area, world, window);
    }
    return capture;
}

void drawWindow(ItemImage& capture, const CaptureArea& area, const World& world, const Window& window) {
    const auto left = static_cast<int>(std::lround((window.bounds.minX() - area.origin.x) * area.xScale));
    const auto top = static_cast<int>(std::lround((window.bounds.minY() - area.origin.y) * area.yScale));
    const int targetWidth = static_cast<int>(std::lround(window.bounds.width() * area.xScale));
    const int targetHeight = static_cast<int>(std::lround(window.bounds.height() * area.yScale));
    if (window.role == WindowRole::wallpaper) {
        // A plain, opaque colour: filled where it shows rather than drawn whole and scaled.
        fillPixels(capture, left, top, targetWidth, targetHeight, wallpaperColourOf(world, window));
        return;
    }
    compositeOver(capture, resampled(contentOf(world, window, area.backingScale), targetWidth, targetHeight), left, top);
}

}  // namespace vell::sim
