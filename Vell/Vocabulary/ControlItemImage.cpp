/*
 * Turns a control item's picture, whatever its kind, into an image with a size in points and a
 * template flag, and hashes such pictures. The public method picks a helper by the kind held; the
 * helper draws or loads a QImage, and one shared conversion copies its pixels into a bitmap. A
 * picture that cannot be loaded ends as a null pointer. Built-in drawings are kept after first
 * use, while the other kinds are loaded and converted anew on each call.
 */
#include "Vell/Vocabulary/ControlItemImage.h"

#include "Platform/AppKit/ImageResource.h"
#include "Platform/AppKit/SystemSymbolImage.h"
#include "Platform/Graphics/NSImage.h"
#include "Shared/WindowServer/HashCombine.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <string_view>

namespace vell {

namespace {

// Pictures are drawn at the backing scale of a Retina display.
constexpr double kDrawingScale = 2;
// Symbols are drawn at the size of a menu-bar icon.
constexpr double kSymbolSide = 16;
// The box, in points, that catalog pictures are scaled to; symbols and user data do not pass
// through it.
constexpr double kFitWidth = 25;
constexpr double kFitHeight = 17;
// Set in a catalog picture's PNG text to render it as a template, as an asset catalogue marks it.
constexpr char kTemplateTextKey[] = "template";

// The conversion fixes the byte order in memory to red, green, blue, alpha on any machine, with
// colours premultiplied, which is the layout the bitmap description states. The pixels are copied
// out because the QImage that owns them ends with this function.
ImageRef cgImage(const QImage& picture) {
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const auto* bits = rgba.constBits();
    std::vector<std::uint8_t> bytes(bits, bits + rgba.sizeInBytes());
    return CGImage::create({rgba.width(), rgba.height(), 8, 32, static_cast<std::size_t>(rgba.bytesPerLine()),
                            ColorSpace::sRGB, kPremultipliedLast32Big},
                           std::move(bytes));
}

// The size is in points and independent of the pixel count: 24 pixels given as 12 points make two
// pixels per point.
std::shared_ptr<const NSImage> nsImage(const QImage& picture, Size size, bool isTemplate) {
    const ImageRef bitmap = cgImage(picture);
    if (!bitmap) return nullptr;
    auto image = std::make_shared<NSImage>(bitmap, size);
    image->setTemplate(isTemplate);
    return image;
}

// Fits the picture into the icon box keeping its aspect ratio, growing a small one as well.
Size fittedSize(Size size) {
    // The larger ratio decides, so neither side exceeds the box: 50 by 17 has ratios 2 and 1 and
    // becomes 25 by 8.5, while 10 by 8.5 has 0.4 and 0.5 and grows to 20 by 17. Both sides must be
    // above zero, which the caller ensures by turning away null pictures first.
    const double factor = std::max(size.width / kFitWidth, size.height / kFitHeight);
    return {size.width / factor, size.height / factor};
}

// A chevron pointing left, stroked 2 points wide within the square inset by a point.
std::shared_ptr<const NSImage> chevron(double side) {
    const int pixels = static_cast<int>(side * kDrawingScale);
    QImage picture(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn in points with y growing upwards.
    painter.scale(kDrawingScale, -kDrawingScale);
    // Applies to a point before the scaling does: y = 0 moves to -side and lands on the bottom
    // pixel edge, y = side lands on the top one. Swapping the two calls would shift by pixels
    // instead of points.
    painter.translate(0, -side);
    const QRectF inset(1, 1, side - 2, side - 2);
    const double midX = inset.center().x();
    // The arms span the middle half of the inset. For a side of 12 the inset runs from 1 to 11
    // with its middle at 6, so the open ends lie at x = 8.5 and the tip at x = 3.5.
    const double right = (midX + inset.right()) / 2;
    const double left = (inset.left() + midX) / 2;
    QPainterPath path;
    path.moveTo(right, inset.bottom());
    path.lineTo(left, inset.center().y());
    path.lineTo(right, inset.top());
    painter.strokePath(path, QPen(Qt::black, 2, Qt::SolidLine, Qt::FlatCap));
    // Painting must be finished before the pixels are read, and the painter would otherwise live
    // until after the conversion below.
    painter.end();
    return nsImage(picture, {side, side}, true);
}

std::shared_ptr<const NSImage> builtinImage(ControlItemImage::ImageBuiltinName name) {
    // The first call draws both sizes, whichever was asked for; later calls hand out the same two
    // objects, so nobody may alter them.
    static const std::shared_ptr<const NSImage> large = chevron(12);
    static const std::shared_ptr<const NSImage> small = chevron(9);
    return name == ControlItemImage::ImageBuiltinName::chevronLarge ? large : small;
}

std::shared_ptr<const NSImage> symbolImage(const std::string& name) {
    const QImage picture =
        systemSymbolImage(name, static_cast<int>(kSymbolSide * kDrawingScale), QColor(Qt::black));
    if (picture.isNull()) return nullptr;
    return nsImage(picture, {kSymbolSide, kSymbolSide}, true);
}

std::shared_ptr<const NSImage> catalogImage(const std::string& name) {
    const QImage picture = ImageResource(name).image();
    if (picture.isNull()) return nullptr;
    // Pixels become points before the fitting: 100 by 68 pixels at a ratio of 2 are 50 by 34
    // points, which fit as 25 by 17. The bitmap keeps all its pixels; only the stated size
    // shrinks.
    const Size size{picture.width() / picture.devicePixelRatio(), picture.height() / picture.devicePixelRatio()};
    return nsImage(picture, fittedSize(size), picture.text(kTemplateTextKey) == "true");
}

std::shared_ptr<const NSImage> dataImage(const std::vector<std::uint8_t>& bytes, bool isTemplate) {
    const QImage picture = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()));
    if (picture.isNull()) return nullptr;
    // One pixel counts as one point and nothing is fitted, so 32 by 32 pixels give an image of 32
    // by 32 points.
    return nsImage(picture, {static_cast<double>(picture.width()), static_cast<double>(picture.height())}, isTemplate);
}

}  // namespace

// The flag reaches image data alone; built-ins and symbols are marked as templates by their
// helpers, and a catalog picture by its own text entry.
std::shared_ptr<const NSImage> ControlItemImage::nsImage(bool isTemplate) const {
    return std::visit(
        [isTemplate](const auto& payload) -> std::shared_ptr<const NSImage> {
            using Payload = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<Payload, ImageBuiltinName>) {
                return builtinImage(payload);
            } else if constexpr (std::is_same_v<Payload, Symbol>) {
                return symbolImage(payload.name);
            } else if constexpr (std::is_same_v<Payload, Catalog>) {
                return catalogImage(payload.name);
            } else {
                return dataImage(payload.bytes, isTemplate);
            }
        },
        value);
}

}  // namespace vell

std::size_t std::hash<vell::ControlItemImage>::operator()(const vell::ControlItemImage& image) const noexcept {
    std::size_t seed = 0;
    // A symbol and a catalog image may carry the same name yet are unequal; the index lets their
    // hashes differ.
    vell::hashCombine(seed, image.value.index());
    std::visit(
        [&seed](const auto& payload) {
            using Payload = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<Payload, vell::ControlItemImage::ImageBuiltinName>) {
                vell::hashCombine(seed, static_cast<std::size_t>(payload));
            } else if constexpr (std::is_same_v<Payload, vell::ControlItemImage::Data>) {
                // The view reads the bytes in place without a copy, and its explicit length keeps
                // zero bytes inside the data from cutting it short.
                vell::hashCombine(seed, std::string_view(reinterpret_cast<const char*>(payload.bytes.data()),
                                                         payload.bytes.size()));
            } else {
                vell::hashCombine(seed, payload.name);
            }
        },
        image.value);
    return seed;
}
