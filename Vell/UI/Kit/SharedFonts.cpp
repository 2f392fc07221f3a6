/*
 * Makes the kit's fonts by resizing and reweighting the application's font. Each text style keeps
 * its font in a function's static, built at the first call and returned by reference from then on.
 * The getters named for a role forward to a style, so a change to a style reaches the roles that
 * use it. The helpers that take a font work on a copy, which leaves a shared font passed to them
 * as it was.
 */
#include "Vell/UI/Kit/SharedFonts.h"

#include <QApplication>
#include <QFontDatabase>

namespace vell::sharedFonts {

QFont system(double pointSize, QFont::Weight weight) {
    // Read at the time of the call, so a style font that is already made does not follow a later
    // change of the application's font.
    QFont font = QApplication::font();
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    return font;
}

namespace {

// The text styles' sizes on a Mac.
constexpr double kHeadlineSize = 13;
constexpr double kBodySize = 13;
constexpr double kCalloutSize = 12;
constexpr double kSubheadlineSize = 11;
constexpr double kTitleSize = 22;
constexpr double kTitle2Size = 17;
constexpr double kTitle3Size = 15;
constexpr double kCaptionSize = 10;
constexpr double kMiniControlSize = 9;

}  // namespace

const QFont& semiboldHeadline() {
    static const QFont font = system(kHeadlineSize, QFont::DemiBold);
    return font;
}

// The framework's body font is the system font of the body style here.
const QFont& body() { return systemBody(); }

const QFont& systemBody() {
    static const QFont font = system(kBodySize);
    return font;
}

const QFont& callout() {
    static const QFont font = system(kCalloutSize);
    return font;
}

const QFont& subheadline() {
    static const QFont font = system(kSubheadlineSize);
    return font;
}

const QFont& title() {
    static const QFont font = system(kTitleSize);
    return font;
}

const QFont& title2() {
    static const QFont font = system(kTitle2Size);
    return font;
}

const QFont& title3() {
    static const QFont font = system(kTitle3Size);
    return font;
}

const QFont& caption() {
    static const QFont font = system(kCaptionSize);
    return font;
}

// A Mac sets both caption styles at one size, and the footnote at it too.
const QFont& caption2() { return caption(); }

const QFont& footnote() { return caption(); }

const QFont& rowLabel() { return body(); }

const QFont& rowDescription() { return subheadline(); }

const QFont& sectionHeader() { return semiboldHeadline(); }

const QFont& note() { return callout(); }

const QFont& smallText() { return caption(); }

const QFont& miniControl() {
    static const QFont font = system(kMiniControlSize);
    return font;
}

QFont weighted(QFont font, QFont::Weight weight) {
    font.setWeight(weight);
    return font;
}

QFont monospacedDigits(QFont font) {
    font.setStyleHint(QFont::Monospace);
    return font;
}

// Made anew at each call, unlike the style fonts, since the size is the caller's.
QFont monospaced(double pointSize) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(pointSize);
    return font;
}

}  // namespace vell::sharedFonts
