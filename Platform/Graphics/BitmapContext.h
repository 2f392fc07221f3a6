#pragma once

#include "Platform/Graphics/CGColor.h"
#include "Platform/Graphics/CGImage.h"
#include "Platform/Graphics/NSBezierPath.h"

#include <memory>
#include <optional>
#include <vector>

namespace vell {

// How a scaled draw samples its source: `none` takes the nearest source pixel; every other quality averages
// the source pixels each destination pixel covers, weighted by the area covered. One fixed filter per
// setting, so the same draw always gives the same bytes.
enum class InterpolationQuality { defaultQuality, none, low, medium, high };

// `normal` draws over what is there (source over); `copy` replaces it.
enum class BlendMode { normal, copy };

// A drawing surface over a zero-filled bitmap of its own. The zeros are written only when needed: a first draw
// that copies an image's rows over the whole bitmap leaves none to write. Drawing coordinates have their origin at the
// bottom-left corner with y growing up, as the system's drawing has it; the bytes keep the top row first.
class BitmapContext {
public:
    // None for a size of 0 or less, an unsupported format, or a row stride too small for a row. A stride of 0
    // lets the context choose one.
    static std::unique_ptr<BitmapContext> create(int width, int height, int bitsPerComponent, std::size_t bytesPerRow,
                                                 std::optional<ColorSpace> space, BitmapInfo info);

    int width() const { return format_.width; }
    int height() const { return format_.height; }
    std::size_t bytesPerRow() const { return format_.bytesPerRow; }
    const ImageFormat& format() const { return format_; }
    std::span<const std::uint8_t> data() const;

    void setInterpolationQuality(InterpolationQuality quality) { quality_ = quality; }
    void setBlendMode(BlendMode mode) { blendMode_ = mode; }

    // Draws the whole image scaled into `rect`. Destination pixels whose centres lie inside the rectangle are
    // painted.
    void draw(const CGImage& image, Rect rect);

    // An image of the context's current pixels. It shares them until the context next draws.
    ImageRef makeImage() const;

    // The graphics state (BitmapContext+Path.cpp): clip, fill colour and shadow, saved and restored as a
    // whole.
    void saveGState();
    void restoreGState();
    void setFillColor(const CGColor& color);
    // Fills from now on cast a shadow in `color`, blurred over `blur` points, right under the shape.
    void setShadow(double blur, const CGColor& color);
    // Narrows where drawing reaches to the pixels whose centres lie inside `rect` too.
    void clip(Rect rect);
    // Fills the path with the fill colour, edges anti-aliased, over its shadow when one is set.
    void fill(const NSBezierPath& path);

private:
    // Device pixels: rows from the top.
    struct PixelArea {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        int width() const { return right - left; }
        int height() const { return bottom - top; }
    };

    struct GraphicsState {
        PixelArea clip;
        Pixel fillColor{0, 0, 0, 255};
        double shadowBlur = 0;
        std::optional<Pixel> shadowColor;
    };

    BitmapContext(const ImageFormat& format, const PixelLayout& layout);

    // Readies the bytes for drawing: zeroed, and the context's own again if an image shares them.
    void prepareToDraw();
    void zeroIfUntouched() const;
    bool drawOneToOne(const CGImage& image, Rect rect);
    // A one-to-one copy of rows as the first thing drawn: every byte written once, with the image's rows or zeros.
    void copyRowsOntoUntouched(const CGImage& image, int firstColumn, int firstRow);
    Pixel sample(const CGImage& image, double left, double top, double right, double bottom) const;
    void paint(int x, int y, const Pixel& source);

    // The pixels of a user-space rectangle, cut to the clip.
    PixelArea clippedArea(Rect rect) const;
    std::vector<double> coverage(const NSBezierPath& path, const PixelArea& area) const;
    void paintCoverage(const std::vector<double>& coverage, const PixelArea& area, const Pixel& color);
    bool isInsideClip(int x, int y) const;

    ImageFormat format_;
    PixelLayout layout_;
    std::size_t byteCount_;
    std::shared_ptr<std::uint8_t[]> bytes_;
    // Nothing drawn and the bytes not zeroed yet; zeroing them is no change a reader could see.
    mutable bool untouched_ = true;
    InterpolationQuality quality_ = InterpolationQuality::defaultQuality;
    BlendMode blendMode_ = BlendMode::normal;
    GraphicsState state_;
    std::vector<GraphicsState> savedStates_;
};

}  // namespace vell
