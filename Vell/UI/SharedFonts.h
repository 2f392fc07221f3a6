#pragma once

#include <QFont>

namespace vell::sharedFonts {

// The fonts the onboarding, the settings search, the settings kit and the About pane share, each made on first use and kept for the
// life of the process, in the system's sizes for each text style. Need the process's QApplication.
const QFont& semiboldHeadline();
const QFont& body();
const QFont& systemBody();
const QFont& callout();
const QFont& subheadline();
const QFont& title();
const QFont& title2();
const QFont& title3();
const QFont& caption();
const QFont& caption2();
const QFont& footnote();
// The system font at any size and weight, for the texts no style names.
QFont system(double pointSize, QFont::Weight weight = QFont::Normal);

}  // namespace vell::sharedFonts
