#include "Vell/UI/SharedFonts.h"

#include <QApplication>

namespace vell::sharedFonts {

namespace {

// The system font at a text style's point size.
QFont systemFont(double pointSize, QFont::Weight weight = QFont::Normal) {
    QFont font = QApplication::font();
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    return font;
}

// The text styles' sizes on a Mac.
constexpr double kHeadlineSize = 13;
constexpr double kBodySize = 13;
constexpr double kCalloutSize = 12;
constexpr double kSubheadlineSize = 11;
constexpr double kTitleSize = 22;
constexpr double kCaptionSize = 10;

}  // namespace

const QFont& semiboldHeadline() {
    static const QFont font = systemFont(kHeadlineSize, QFont::DemiBold);
    return font;
}

// The framework's body font is the system font of the body style here.
const QFont& body() { return systemBody(); }

const QFont& systemBody() {
    static const QFont font = systemFont(kBodySize);
    return font;
}

const QFont& callout() {
    static const QFont font = systemFont(kCalloutSize);
    return font;
}

const QFont& subheadline() {
    static const QFont font = systemFont(kSubheadlineSize);
    return font;
}

const QFont& title() {
    static const QFont font = systemFont(kTitleSize);
    return font;
}

const QFont& caption() {
    static const QFont font = systemFont(kCaptionSize);
    return font;
}

// A Mac sets both caption styles at one size.
const QFont& caption2() { return caption(); }

}  // namespace vell::sharedFonts
