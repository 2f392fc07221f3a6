#include "Simulator/Model/CaptureRenderer.h"

#include "Simulator/Model/Canvas.h"
#include "Simulator/Model/MenuBarRenderer.h"
#include "Simulator/Model/WindowEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace vell::sim {

namespace {

constexpr Rgba kDesktopColour{46, 92, 150, 255};
constexpr Rgba kWindowColour{246, 246, 246, 255};
constexpr Rgba kTitleBarColour{222, 222, 226, 255};
constexpr Rgba kTitleColour{40, 40, 40, 255};
constexpr double kTitleBarHeight = 28;

ItemImage clearImage(int width, int height, double scale) { return Canvas(width, height, kClear).take(scale); }

// An ordinary window that has no image of its own, or a menu: a pale panel with its title in a bar along the top.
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

// Far beyond any capture's side, far within 64 bits: where a window lands in a capture, however large its scale.
constexpr double kFarPixels = 1e15;

std::int64_t capturePixels(double value) {
    return std::isnan(value) ? 0 : std::llround(std::clamp(value, -kFarPixels, kFarPixels));
}

// Straight-alpha source over one pixel, the source's alpha scaled by the window's `opacity`. An opaque source pixel
// replaces what is under it and a clear one leaves it, exactly as the blend would have them.
void blendOver(std::uint8_t* under, const std::uint8_t* over, double opacity) {
    if (over[3] == 255 && opacity == 1) {
        std::memcpy(under, over, 4);
        return;
    }
    if (over[3] == 0) return;
    const double overAlpha = over[3] / 255.0 * opacity;
    const double underAlpha = under[3] / 255.0 * (1 - overAlpha);
    const double alpha = overAlpha + underAlpha;
    for (int channel = 0; channel < 3; ++channel) {
        under[channel] =
            static_cast<std::uint8_t>(std::lround((over[channel] * overAlpha + under[channel] * underAlpha) / alpha));
    }
    under[3] = static_cast<std::uint8_t>(std::lround(alpha * 255));
}

// The source pixel under the centre of each target pixel from `first` to `last` of a span `length` long from
// `start`, along a source side `sourceLength` long.
std::vector<int> sourcePixelsAlong(std::int64_t first, std::int64_t last, std::int64_t start, std::int64_t length,
                                   int sourceLength) {
    std::vector<int> pixels;
    pixels.reserve(static_cast<std::size_t>(std::max<std::int64_t>(0, last - first)));
    for (std::int64_t pixel = first; pixel < last; ++pixel) {
        pixels.push_back(std::min(sourceLength - 1, static_cast<int>((pixel - start + 0.5) * sourceLength / length)));
    }
    return pixels;
}

// Straight-alpha source at `opacity` over, the source stretched over `width` by `height` pixels from (left, top), each pixel
// taking the source pixel under its centre as `resampled` does. Unlike the canvas, which paints over opaque bars,
// captures start out clear, so a pixel over nothing keeps its own colour. Only the pixels inside the target are
// visited: at a capture's scale a window can be far larger than the capture.
void compositeOver(ItemImage& target, const ItemImage& source, std::int64_t left, std::int64_t top,
                   std::int64_t width, std::int64_t height, double opacity) {
    if (source.width <= 0 || source.height <= 0 || width <= 0 || height <= 0 || opacity <= 0) return;
    const std::int64_t firstRow = std::max<std::int64_t>(0, top);
    const std::int64_t firstColumn = std::max<std::int64_t>(0, left);
    const std::int64_t lastRow = std::min<std::int64_t>(target.height, top + height);
    const std::int64_t lastColumn = std::min<std::int64_t>(target.width, left + width);
    if (firstRow >= lastRow || firstColumn >= lastColumn) return;
    const std::vector<int> sourceColumns = sourcePixelsAlong(firstColumn, lastColumn, left, width, source.width);
    const std::vector<int> sourceRows = sourcePixelsAlong(firstRow, lastRow, top, height, source.height);
    for (std::int64_t row = firstRow; row < lastRow; ++row) {
        const int sourceY = sourceRows[static_cast<std::size_t>(row - firstRow)];
        const std::uint8_t* sourceRow = &source.rgba[pixelOffset(source, 0, sourceY)];
        auto* under = &target.rgba[pixelOffset(target, static_cast<int>(firstColumn), static_cast<int>(row))];
        for (const int sourceX : sourceColumns) {
            blendOver(under, sourceRow + static_cast<std::size_t>(sourceX) * 4, opacity);
            under += 4;
        }
    }
}

Rgba wallpaperColourOf(const World& world, const Window& window) {
    const Display* display = world.display(window.display);
    return display ? desktopColour(*display) : kDesktopColour;
}

// Where a window draws: its frame, and around it its shadow when it has one.
Rect drawnBounds(const Window& window) {
    if (!window.hasShadow) return window.bounds;
    return makeRect(window.bounds.minX() - kShadowReach, window.bounds.minY() - kShadowReach,
                    window.bounds.width() + 2 * kShadowReach, window.bounds.height() + 2 * kShadowReach);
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

// The capture is drawn with a margin round it wide enough for the blurs in it to read what lies behind them past
// its edges, as the window server composes the display before it cuts the capture out, then cut to its size.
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
    const auto isDrawn = [&](const Window& window) { return isCaptured(request, window.number); };
    const double reach = blurReachBeyond(world, shown, isDrawn);
    const int marginX = static_cast<int>(std::ceil(reach * xScale));
    const int marginY = static_cast<int>(std::ceil(reach * yScale));
    ItemImage capture = clearImage(width + 2 * marginX, height + 2 * marginY, xScale);
    const CaptureArea area{{shown.minX() - marginX / xScale, shown.minY() - marginY / yScale}, xScale, yScale,
                           display->backingScale};
    drawOnScreenWindows(capture, area, world, shown, isDrawn);
    return cutOut(std::move(capture), marginX, marginY, width, height);
}

double blurReachBeyond(const World& world, const Rect& shown, const std::function<bool(const Window&)>& isDrawn) {
    double reach = 0;
    for (const WindowNumber number : world.windows().frontToBack()) {
        const Window& window = *world.windows().find(number);
        if (window.onScreen && window.alpha > 0 && window.bounds.intersects(shown) && isDrawn(window)) {
            reach += blurReach(window.backgroundBlurRadius);
        }
    }
    return reach;
}

ItemImage cutOut(ItemImage image, int left, int top, int width, int height) {
    if (left == 0 && top == 0 && width == image.width && height == image.height) return image;
    ItemImage cut = clearImage(width, height, image.scale);
    const auto rowBytes = static_cast<std::size_t>(width) * 4;
    for (int row = 0; row < height; ++row) {
        std::copy_n(&image.rgba[pixelOffset(image, left, top + row)], rowBytes, &cut.rgba[pixelOffset(cut, 0, row)]);
    }
    return cut;
}

void drawOnScreenWindows(ItemImage& capture, const CaptureArea& area, const World& world, const Rect& shown,
                         const std::function<bool(const Window&)>& isDrawn) {
    const auto& stack = world.windows().frontToBack();
    for (auto number = stack.rbegin(); number != stack.rend(); ++number) {
        const Window& window = *world.windows().find(*number);
        if (window.onScreen && drawnBounds(window).intersects(shown) && isDrawn(window)) {
            drawWindow(capture, area, world, window);
        }
    }
}

Rgba desktopColour(const Display& display) {
    if (!display.wallpaperColour) return kDesktopColour;
    const auto& [red, green, blue] = *display.wallpaperColour;
    return {red, green, blue, 255};
}

void drawWindow(ItemImage& capture, const CaptureArea& area, const World& world, const Window& window) {
    const std::int64_t left = capturePixels((window.bounds.minX() - area.origin.x) * area.xScale);
    const std::int64_t top = capturePixels((window.bounds.minY() - area.origin.y) * area.yScale) - area.firstRow;
    const std::int64_t targetWidth = capturePixels(window.bounds.width() * area.xScale);
    const std::int64_t targetHeight = capturePixels(window.bounds.height() * area.yScale);
    if (window.role == WindowRole::wallpaper) {
        // A plain, opaque colour: filled where it shows rather than drawn whole and scaled.
        const std::int64_t firstColumn = std::max<std::int64_t>(0, left);
        const std::int64_t firstRow = std::max<std::int64_t>(0, top);
        const std::int64_t lastColumn = std::min<std::int64_t>(capture.width, left + targetWidth);
        const std::int64_t lastRow = std::min<std::int64_t>(capture.height, top + targetHeight);
        if (firstColumn >= lastColumn || firstRow >= lastRow) return;
        fillPixels(capture, static_cast<int>(firstColumn), static_cast<int>(firstRow),
                   static_cast<int>(lastColumn - firstColumn), static_cast<int>(lastRow - firstRow),
                   wallpaperColourOf(world, window));
        return;
    }
    // A window at alpha 0 stays on screen unseen, its shadow and blur too.
    if (window.alpha > 0) {
        const PixelFrame frame{left, top, targetWidth, targetHeight};
        if (window.hasShadow) drawWindowShadow(capture, frame, area.xScale, area.yScale, window.cornerRadius);
        blurBehind(capture, frame, window.backgroundBlurRadius, area.xScale, area.yScale, window.cornerRadius);
    }
    if (window.image && window.cornerRadius <= 0) {
        compositeOver(capture, *window.image, left, top, targetWidth, targetHeight, window.alpha);
        return;
    }
    compositeOver(capture,
                  withRoundedCorners(window.image ? *window.image : contentOf(world, window, area.backingScale),
                                     window.cornerRadius),
                  left, top, targetWidth, targetHeight, window.alpha);
}

}  // namespace vell::sim
