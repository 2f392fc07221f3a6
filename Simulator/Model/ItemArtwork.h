#pragma once

#include "Simulator/Model/StatusItem.h"
#include "Simulator/Protocol/ItemImage.h"

#include <string>
#include <string_view>

namespace vell::sim {

// A 16-point icon drawn from text: a rounded outline around its first two characters. The same text always
// gives the same pixels.
ItemImage paintGlyph(std::string_view text, double scale);

// An application's 16-point icon drawn from its name: its glyph on a light tile that fills the outline, opaque as an
// application's icon is, so that it reads on a light background and a dark one alike.
ItemImage paintApplicationIcon(std::string_view name, double scale);

// The glyph text an item gets when nobody chose one: the first letter of the last part of its autosave name.
std::string defaultGlyphText(std::string_view autosaveName);

// Width in points of a button's image and title, side by side.
double buttonContentWidth(const StatusButton& button);

// The pixels of an item window of the given size: its button's image and title, centred, faded by its alpha.
ItemImage renderButton(const StatusButton& button, Size windowSize, double scale);

}  // namespace vell::sim
