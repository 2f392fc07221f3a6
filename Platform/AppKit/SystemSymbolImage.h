#pragma once

#include <QColor>
#include <QImage>

#include <string_view>

namespace vell {

// The system's symbol images, as far as this platform draws them: a small set of line drawings, added to as the
// interface asks for more. Each is drawn on a transparent square of `side` pixels in `color`. A null image for a
// name the set does not have, as the system answers for a symbol it does not know.
QImage systemSymbolImage(std::string_view name, int side, const QColor& color);

}  // namespace vell
