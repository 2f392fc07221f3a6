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

// The settings kit's texts by role, so that every pane sets the same text in the same font: a row's title in the
// body font, the description under it in the subheadline (smaller, so that the title stands above it), a
// section's header in the semibold headline, a note that stays shown in the callout, and the small texts beside a
// control (a status, a count, a badge) in the caption.
const QFont& rowLabel();
const QFont& rowDescription();
const QFont& sectionHeader();
const QFont& note();
const QFont& smallText();
// The text of a control at the mini size, a switch's say.
const QFont& miniControl();
// `font` at `weight`, its size and family kept.
QFont weighted(QFont font, QFont::Weight weight);
// `font` with digits of one width, for numbers that change in place.
QFont monospacedDigits(QFont font);
// The system's fixed-pitch font at `pointSize`, for paths, code and variables.
QFont monospaced(double pointSize);

}  // namespace vell::sharedFonts
