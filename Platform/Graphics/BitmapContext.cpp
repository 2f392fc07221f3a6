/*
 * Creates bitmap contexts, draws images into them and hands out their pixels as images, while
 * avoiding needless zeroing and copying. A draw first tries a one-to-one path that can copy whole
 * rows, and otherwise samples the source for each destination pixel and blends the result through
 * paint. The byte buffer starts unwritten, with `untouched_` recording that, and may later be
 * shared with images. Code that writes pixels therefore calls prepareToDraw first, except the row
 * copy that initialises the whole buffer itself.
 */
#include "Platform/Graphics/BitmapContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vell {

namespace {

// Rows of a context that chooses its own stride start on 16-byte boundaries.
constexpr std::size_t kChosenRowAlignment = 16;

double overlap(double start, double end, int cell) {
    return std::max(0.0, std::min(end, cell + 1.0) - std::max(start, static_cast<double>(cell)));
}

}  // namespace

std::unique_ptr<BitmapContext> BitmapContext::create(int width, int height, int bitsPerComponent,
                                                     std::size_t bytesPerRow, std::optional<ColorSpace> space,
                                                     BitmapInfo info) {
    if (width <= 0 || height <= 0) return nullptr;
    // Alpha-only and monochrome pixels hold a single component; the others hold four, with 8-bit
    // components giving 32 bits.
    const int bitsPerPixel =
        info.alphaInfo() == AlphaInfo::only || (space && modelOf(*space) == ColorSpaceModel::monochrome)
            ? bitsPerComponent
            : bitsPerComponent * 4;
    const auto layout = PixelLayout::of(bitsPerComponent, bitsPerPixel, info, space);
    if (!layout) return nullptr;
    const auto rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(layout->bytesPerPixel());
    // Rounds up to the alignment: 5 pixels of 4 bytes need 20 bytes and get a stride of 32.
    if (bytesPerRow == 0)
        bytesPerRow = (rowBytes + kChosenRowAlignment - 1) / kChosenRowAlignment * kChosenRowAlignment;
    if (bytesPerRow < rowBytes) return nullptr;
    const ImageFormat format{width, height, bitsPerComponent, bitsPerPixel, bytesPerRow, space, info};
    return std::unique_ptr<BitmapContext>(new BitmapContext(format, *layout));
}

// The buffer is allocated without being initialised, which is why `untouched_` starts true.
// `byteCount_` must stay declared before `bytes_`, since members are initialised in declaration
// order and the allocation uses it.
BitmapContext::BitmapContext(const ImageFormat& format, const PixelLayout& layout)
    : format_(format),
      layout_(layout),
      byteCount_(format.bytesPerRow * static_cast<std::size_t>(format.height)),
      bytes_(std::make_shared_for_overwrite<std::uint8_t[]>(byteCount_)) {
    state_.clip = {0, 0, format.width, format.height};
}

std::span<const std::uint8_t> BitmapContext::data() const {
    zeroIfUntouched();
    return {bytes_.get(), byteCount_};
}

// Runs before the bytes are read or blended with, since until then they hold indeterminate values.
// It is const so that data() can call it, hence the mutable flag.
void BitmapContext::zeroIfUntouched() const {
    if (!untouched_) return;
    std::fill_n(bytes_.get(), byteCount_, std::uint8_t{0});
    untouched_ = false;
}

void BitmapContext::prepareToDraw() {
    zeroIfUntouched();
    // Copy on write: a count above 1 means something else still holds these bytes. Drawing moves
    // on to a private copy, so the pixels the other holder sees stay as they were.
    if (bytes_.use_count() == 1) return;
    auto own = std::make_shared_for_overwrite<std::uint8_t[]>(byteCount_);
    std::copy_n(bytes_.get(), byteCount_, own.get());
    bytes_ = std::move(own);
}

void BitmapContext::draw(const CGImage& image, Rect rect) {
    if (rect.width() <= 0 || rect.height() <= 0) return;
    // Tried before prepareToDraw, because zeroing the buffer here would rule out the copy onto
    // untouched bytes.
    if (drawOneToOne(image, rect)) return;
    prepareToDraw();
    // The rectangle in device pixels, rows counted from the top.
    const double left = rect.minX();
    const double top = height() - rect.maxY();
    // Source pixels per destination pixel. A 200-pixel-wide image drawn 100 wide gives 2, so the
    // destination pixel 3 columns in from `left` takes source columns 6 to 8.
    const double xScale = image.width() / rect.width();
    const double yScale = image.height() / rect.height();
    // The first column whose centre is at or past the left edge: 2.3 gives 2, 2.6 gives 3. The
    // range is held to the bitmap here; paint applies the clip.
    const int firstColumn = std::max(0, static_cast<int>(std::ceil(left - 0.5)));
    const int lastColumn = std::min(width(), static_cast<int>(std::ceil(left + rect.width() - 0.5)));
    const int firstRow = std::max(0, static_cast<int>(std::ceil(top - 0.5)));
    const int lastRow = std::min(height(), static_cast<int>(std::ceil(top + rect.height() - 0.5)));
    for (int y = firstRow; y < lastRow; ++y) {
        for (int x = firstColumn; x < lastColumn; ++x) {
            paint(x, y,
                  sample(image, (x - left) * xScale, (y - top) * yScale, (x + 1 - left) * xScale,
                         (y + 1 - top) * yScale));
        }
    }
}

// Each source pixel onto exactly one destination pixel, wholly inside the bitmap: nothing to sample. Rows of a
// premultiplied layout like the context's go over as they are where nothing is there yet (or they replace it).
bool BitmapContext::drawOneToOne(const CGImage& image, Rect rect) {
    const double left = rect.minX();
    const double top = height() - rect.maxY();
    if (rect.width() != image.width() || rect.height() != image.height() || left != std::floor(left) ||
        top != std::floor(top) || left < 0 || top < 0 || rect.maxX() > width() || rect.minY() < 0) {
        return false;
    }
    const int firstColumn = static_cast<int>(left);
    const int firstRow = static_cast<int>(top);
    const auto alpha = format_.bitmapInfo.alphaInfo();
    // Raw copies need equal pixel layouts and colour models. The image must also fit the clip's
    // columns, because a copied row is written whole; the clip's rows are checked where the
    // copying happens.
    const bool copiesRows = image.bitmapInfo() == format_.bitmapInfo && image.bitsPerPixel() == format_.bitsPerPixel &&
                            hasRGBModel(image.colorSpace()) == hasRGBModel(format_.colorSpace) &&
                            (alpha == AlphaInfo::premultipliedFirst || alpha == AlphaInfo::premultipliedLast) &&
                            state_.clip.left <= firstColumn && firstColumn + image.width() <= state_.clip.right;
    // Holds for both blend modes: drawing over zeros adds nothing to the source, so the result
    // equals replacing.
    if (copiesRows && untouched_) {
        copyRowsOntoUntouched(image, firstColumn, firstRow);
        return true;
    }
    prepareToDraw();
    const auto pixelBytes = static_cast<std::size_t>(layout_.bytesPerPixel());
    const std::size_t span = static_cast<std::size_t>(image.width()) * pixelBytes;
    for (int row = 0; row < image.height(); ++row) {
        const int y = firstRow + row;
        auto* target = bytes_.get() + static_cast<std::size_t>(y) * format_.bytesPerRow + firstColumn * pixelBytes;
        const bool rowInClip = y >= state_.clip.top && y < state_.clip.bottom;
        // A target row of zeros contributes nothing to source-over blending, so copying gives the
        // blended result. A single nonzero byte sends the whole row through paint, as does a row
        // outside the clip, where paint then writes nothing.
        if (copiesRows && rowInClip &&
            (blendMode_ == BlendMode::copy || std::all_of(target, target + span, [](std::uint8_t byte) { return byte == 0; }))) {
            std::copy_n(image.data().data() + static_cast<std::size_t>(row) * image.bytesPerRow(), span, target);
            continue;
        }
        for (int column = 0; column < image.width(); ++column) paint(firstColumn + column, y, image.pixel(column, row));
    }
    return true;
}

void BitmapContext::copyRowsOntoUntouched(const CGImage& image, int firstColumn, int firstRow) {
    const std::size_t stride = format_.bytesPerRow;
    const std::size_t before = static_cast<std::size_t>(firstColumn) * static_cast<std::size_t>(layout_.bytesPerPixel());
    const std::size_t span = static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(layout_.bytesPerPixel());
    // With 10 image rows placed at row 5 and a clip from row 8 to 100, rows 8 to 14 are copied,
    // the first from source row 3. The other rows are zeroed, as are the bytes beside the image
    // and the stride's padding, since the buffer holds nothing valid before this.
    const int copiedFrom = std::max(firstRow, state_.clip.top);
    const int copiedTo = std::min(firstRow + image.height(), state_.clip.bottom);
    const std::uint8_t* source = image.data().data();
    std::uint8_t* target = bytes_.get();
    for (int y = 0; y < height(); ++y, target += stride) {
        if (y < copiedFrom || y >= copiedTo) {
            std::fill_n(target, stride, std::uint8_t{0});
            continue;
        }
        if (before > 0) std::fill_n(target, before, std::uint8_t{0});
        std::memcpy(target + before, source + static_cast<std::size_t>(y - firstRow) * image.bytesPerRow(), span);
        if (before + span < stride) std::fill_n(target + before + span, stride - before - span, std::uint8_t{0});
    }
    untouched_ = false;
}

// The source pixels under one destination pixel: the nearest one, or their area-weighted mean.
Pixel BitmapContext::sample(const CGImage& image, double left, double top, double right, double bottom) const {
    const auto clampColumn = [&](double x) {
        return std::clamp(static_cast<int>(std::floor(x)), 0, image.width() - 1);
    };
    const auto clampRow = [&](double y) { return std::clamp(static_cast<int>(std::floor(y)), 0, image.height() - 1); };
    if (quality_ == InterpolationQuality::none)
        return image.pixel(clampColumn((left + right) / 2), clampRow((top + bottom) / 2));
    Pixel sum;
    double covered = 0;
    // nextafter pulls the far edge slightly inwards, so a span ending exactly on a boundary leaves
    // out the next pixel: 2 to 4 visits 2 and 3, not 4.
    for (int row = clampRow(top); row <= clampRow(std::nextafter(bottom, top)); ++row) {
        const double rowWeight = overlap(top, bottom, row);
        for (int column = clampColumn(left); column <= clampColumn(std::nextafter(right, left)); ++column) {
            const double weight = rowWeight * overlap(left, right, column);
            if (weight <= 0) continue;
            const Pixel pixel = image.pixel(column, row);
            sum.red += pixel.red * weight;
            sum.green += pixel.green * weight;
            sum.blue += pixel.blue * weight;
            sum.alpha += pixel.alpha * weight;
            covered += weight;
        }
    }
    // With no overlap at all, the nearest edge pixel stands in and a division by 0 is avoided.
    if (covered <= 0) return image.pixel(clampColumn(left), clampRow(top));
    // Dividing by the area actually found, not the full span, keeps edges from fading: a span of
    // -0.5 to 0.5 finds only half a column and still yields column 0 at full strength.
    return {sum.red / covered, sum.green / covered, sum.blue / covered, sum.alpha / covered};
}

void BitmapContext::paint(int x, int y, const Pixel& source) {
    // This also guards the buffer: the clip starts as the whole bitmap and only narrows, so a
    // pixel inside it has bytes to write. The caller must have run prepareToDraw.
    if (!isInsideClip(x, y)) return;
    auto* target = bytes_.get() + static_cast<std::size_t>(y) * format_.bytesPerRow +
                   static_cast<std::size_t>(x) * static_cast<std::size_t>(layout_.bytesPerPixel());
    if (blendMode_ == BlendMode::copy) {
        layout_.write(target, source);
        return;
    }
    const Pixel under = layout_.read(target);
    // Source colours count as premultiplied, so only what lies under them is scaled. A source
    // alpha of 127.5 keeps half of it; 255 keeps none.
    const double keep = 1 - source.alpha / 255;
    layout_.write(target, {source.red + under.red * keep, source.green + under.green * keep,
                           source.blue + under.blue * keep, source.alpha + under.alpha * keep});
}

// data() zeroes a buffer nobody has drawn on yet, so an image of a fresh context shows zeros, not
// indeterminate bytes.
ImageRef BitmapContext::makeImage() const { return CGImage::create(format_, bytes_, data()); }

}  // namespace vell
