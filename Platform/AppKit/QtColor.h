#pragma once

#include "Platform/Graphics/CGColor.h"

#include <QColor>

namespace vell {

// A colour as Qt draws it: its device-RGB components; opaque black for one whose components do not fit its space.
QColor qColorOf(const CGColor& color);
// The sRGB colour of what Qt shows, alpha included, as a colour chooser hands it back.
CGColor cgColorOf(const QColor& color);

}  // namespace vell
