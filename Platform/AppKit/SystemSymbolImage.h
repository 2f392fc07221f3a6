#pragma once

#include <QColor>
#include <QImage>

#include <string_view>

namespace vell {

// The two colours of a symbol drawn in the palette rendering mode: its first layer (the mark of a filled symbol,
// the "i" of "info.circle.fill") and its second (the shape behind it, the disc).
struct SymbolPalette {
    QColor first;
    QColor second;
};

// The system's symbol images, as far as this platform draws them: a small set of line drawings, added to as the
// interface asks for more. Each is drawn on a transparent square of `side` pixels in `color`; a filled symbol of
// two layers shows its mark cut out of its shape, as the monochrome rendering does. A null image for a name the
// set does not have, as the system answers for a symbol it does not know.
QImage systemSymbolImage(std::string_view name, int side, const QColor& color);
// The same in the palette rendering mode: the first layer in `palette.first`, a second layer, where the symbol
// has one, in `palette.second` behind it.
QImage systemSymbolImage(std::string_view name, int side, const SymbolPalette& palette);
// Whether the set has the symbol `name`, that is whether systemSymbolImage draws it.
bool hasSystemSymbol(std::string_view name);

}  // namespace vell
