/*
 * Draws icons from text and puts status buttons together from an image and a title. Sizes in
 * points are first turned into pixels by the scale, and drawing then works in whole pixels. The
 * application icon is built on the glyph, and renderButton centres its content by the width that
 * buttonContentWidth reports, so the two must agree on the gap.
 */
#include "Simulator/Model/ItemArtwork.h"

#include "Simulator/Model/Canvas.h"
#include "Simulator/Model/PixelFont.h"

#include <algorithm>
#include <cctype>

namespace vell::sim {

namespace {

constexpr double kGlyphPoints = 16;
constexpr double kImageTitleGap = 4;
constexpr Rgba kInk{20, 20, 20, 235};
constexpr Rgba kIconTile{246, 246, 248, 255};

void drawOutline(Canvas& canvas, int size, int stroke) {
    // The sides stop two strokes short of each corner, and one square set in diagonally joins
    // them. With size 32 and stroke 2 the sides run from 4 to 28 and the squares start at 2 or 28.
    const int corner = stroke * 2;
    canvas.fillRect(corner, 0, size - 2 * corner, stroke, kInk);
    canvas.fillRect(corner, size - stroke, size - 2 * corner, stroke, kInk);
    canvas.fillRect(0, corner, stroke, size - 2 * corner, kInk);
    canvas.fillRect(size - stroke, corner, stroke, size - 2 * corner, kInk);
    for (const auto& [x, y] : {std::pair{stroke, stroke}, std::pair{size - 2 * stroke, stroke},
                              std::pair{stroke, size - 2 * stroke}, std::pair{size - 2 * stroke, size - 2 * stroke}}) {
        canvas.fillRect(x, y, stroke, stroke, kInk);
    }
}

double buttonTitleWidth(std::string_view title) { return pixelFont::textWidth(title); }

}  // namespace

ItemImage paintGlyph(std::string_view text, double scale) {
    const int size = toPixels(kGlyphPoints, scale);
    const int stroke = pixelsPerPoint(scale);
    Canvas canvas(size, size, kClear);
    drawOutline(canvas, size, stroke);
    const auto letters = text.substr(0, 2);
    const int textWidth = pixelFont::textWidth(letters) * stroke;
    canvas.drawText(letters, (size - textWidth) / 2, centredTextTop(size, stroke), stroke, kInk);
    return std::move(canvas).take(scale);
}

ItemImage paintApplicationIcon(std::string_view name, double scale) {
    const ItemImage glyph = paintGlyph(name, scale);
    const int stroke = pixelsPerPoint(scale);
    Canvas canvas(glyph.width, glyph.height, kClear);
    // Inset by one stroke to keep the tile within the outline, and painted before the glyph so
    // that the ink lies on top.
    canvas.fillRect(stroke, stroke, glyph.width - 2 * stroke, glyph.height - 2 * stroke, kIconTile);
    canvas.drawImage(glyph, 0, 0);
    return std::move(canvas).take(scale);
}

std::string defaultGlyphText(std::string_view autosaveName) {
    const auto lastDot = autosaveName.rfind('.');
    const auto tail = lastDot == std::string_view::npos ? autosaveName : autosaveName.substr(lastDot + 1);
    // "com.example.clock" gives "C" and "clock" without a dot does too; an empty name or one
    // ending in a dot ends up here.
    if (tail.empty()) return "?";
    // toupper is undefined for negative values, which a plain char may hold, hence the cast to
    // unsigned char.
    return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(tail.front()))));
}

double buttonContentWidth(const StatusButton& button) {
    const double image = button.image ? button.image->pointSize().width : 0;
    const double title = buttonTitleWidth(button.title);
    // The gap counts only between two parts: an image of 16 and a title of 20 make 40, while
    // either alone keeps its own width.
    return image + title + (image > 0 && title > 0 ? kImageTitleGap : 0);
}

ItemImage renderButton(const StatusButton& button, Size windowSize, double scale) {
    Canvas content(toPixels(windowSize.width, scale), toPixels(windowSize.height, scale), kClear);
    const int pixel = pixelsPerPoint(scale);
    // Content 40 wide in a window of 60 starts at 10 points; content wider than the window gives a
    // negative start.
    int x = toPixels((windowSize.width - buttonContentWidth(button)) / 2, scale);
    if (button.image) {
        const auto& image = *button.image;
        content.drawImage(image, x, (content.height() - image.height) / 2);
        x += image.width + toPixels(kImageTitleGap, scale);
    }
    content.drawText(button.title, x, centredTextTop(content.height(), pixel), pixel, kInk);
    if (button.alpha >= 1) return std::move(content).take(scale);
    // The finished picture is faded in one go, and an alpha below 0 counts as 0.
    Canvas faded(content.width(), content.height(), kClear);
    faded.drawImage(std::move(content).take(scale), 0, 0, std::max(button.alpha, 0.0));
    return std::move(faded).take(scale);
}

}  // namespace vell::sim
