#pragma once

#include <QPainter>

// Line drawings of the symbols the settings window's panes stand under in its sidebar and menus (the displays, the
// layout, the appearance, automation, the tools, the trigger sources), on the 16 by 16 grid of the system symbol
// set, in the painter's pen colour.
namespace vell::paneSymbols {

void drawDisplayTwo(QPainter& painter);
void drawRectangleTopThirdInsetFilled(QPainter& painter);
void drawSwatchPalette(QPainter& painter);
void drawAppBadgeCheckmark(QPainter& painter);
void drawWrenchAndScrewdriver(QPainter& painter);
void drawHammer(QPainter& painter);

}  // namespace vell::paneSymbols
