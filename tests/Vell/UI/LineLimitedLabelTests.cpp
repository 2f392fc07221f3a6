/*
 * Checks how a line-limited label breaks its text at a given width, cuts the last permitted line
 * with an ellipsis and reports a matching height. The width is measured in the label's own font,
 * so the expected breaks don't rest on fixed pixel sizes.
 */
#include "Vell/UI/Kit/LineLimitedLabel.h"
#include "tests/Support/OffscreenApplication.h"

#include <gmock/gmock.h>

#include <QFontMetrics>

namespace vell {
namespace {

using ::testing::ElementsAre;

class LineLimitedLabelTest : public ::testing::Test {
protected:
    // Obtained as the fixture is built, before a test body makes a label, because Qt requires an
    // application object before any widget.
    QApplication& application = test::offscreenApplication();
};

// Wrapped at a width where "Show on hover" fits and "Show on hover delay" does not.
TEST_F(LineLimitedLabelTest, TheTextWrapsOntoItsLinesAtMostAndTheLastEndsInAnEllipsisWhenTheTextGoesOn) {
    const int width = QFontMetrics(LineLimitedLabel("", 1).font()).horizontalAdvance("Show on hover") + 2;
    const struct {
        const char* text;
        int mostLines;
        QStringList lines;
    } cases[] = {
        {"Show on hover", 2, {"Show on hover"}},
        {"Show on hover delay", 2, {"Show on hover", "delay"}},
        {"Show on hover delay", 1, {"Show on hov\u2026"}},
        {"Show on hover after a delay of a moment", 2, {"Show on hover", "after a delay\u2026"}},
    };
    for (const auto& [text, mostLines, lines] : cases) {
        SCOPED_TRACE(text);
        SCOPED_TRACE(mostLines);
        const LineLimitedLabel label(text, mostLines);
        const QStringList shown = label.linesAt(width);
        ASSERT_EQ(shown.size(), lines.size()) << shown.join("|").toStdString();
        // Lines before the last must match exactly. A last line that was cut is checked for its
        // ellipsis and its fit within the width, since where the cut falls depends on the font's
        // glyph widths.
        for (qsizetype line = 0; line + 1 < lines.size(); ++line) EXPECT_EQ(shown[line], lines[line]);
        if (lines.back().endsWith(u'\u2026')) {
            EXPECT_TRUE(shown.back().endsWith(u'\u2026')) << shown.back().toStdString();
            EXPECT_LE(label.fontMetrics().horizontalAdvance(shown.back()), width);
        } else {
            EXPECT_EQ(shown.back(), lines.back());
        }
        EXPECT_EQ(label.heightForWidth(width), shown.size() * label.fontMetrics().lineSpacing())
            << "as tall as the lines it shows";
        EXPECT_EQ(label.text(), text) << "what accessibility reads stays whole";
    }
}

}  // namespace
}  // namespace vell
