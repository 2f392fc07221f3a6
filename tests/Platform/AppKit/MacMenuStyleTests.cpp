#include "Platform/AppKit/MacMenuStyle.h"
#include "tests/Support/OffscreenApplication.h"

#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QStyleOption>

#include <gtest/gtest.h>

namespace vell {
namespace {

constexpr QSize kEntry{200, 22};

// One menu entry drawn by the style into a clear picture, `state` added to an enabled one's.
QImage drawnEntry(const QMenu& menu, const QString& text, QStyle::State state, bool checked) {
    QStyleOptionMenuItem entry;
    entry.initFrom(&menu);
    entry.rect = QRect(QPoint(), kEntry);
    entry.text = text;
    entry.menuItemType = QStyleOptionMenuItem::Normal;
    entry.checkType = QStyleOptionMenuItem::NonExclusive;
    entry.checked = checked;
    entry.maxIconWidth = 16;
    entry.state = QStyle::State_Enabled | state;
    entry.palette.setColor(QPalette::Highlight, Qt::blue);
    entry.palette.setColor(QPalette::Text, Qt::black);
    entry.palette.setColor(QPalette::HighlightedText, Qt::white);
    QImage picture(kEntry, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    MacMenuStyle::shared().drawControl(QStyle::CE_MenuItem, &entry, &painter, &menu);
    return picture;
}

// The pixels of a column band that anything was drawn in.
int drawnPixels(const QImage& picture, int fromColumn, int toColumn) {
    int drawn = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = fromColumn; x < toColumn; ++x) drawn += qAlpha(picture.pixel(x, y)) > 0 ? 1 : 0;
    }
    return drawn;
}

// A Mac menu marks the chosen entry with a bare check mark, and leaves the others' check column empty; the entry
// under the pointer stands on a highlight inset from the menu's sides.
TEST(MacMenuStyleTest, AChosenEntryHasACheckMarkAndTheEntryUnderThePointerAnInsetHighlight) {
    test::offscreenApplication();
    QMenu menu;
    const QImage unchecked = drawnEntry(menu, QString(), {}, false);
    const QImage checked = drawnEntry(menu, QString(), {}, true);
    constexpr int kCheckColumn = 30;
    EXPECT_EQ(drawnPixels(unchecked, 0, kCheckColumn), 0) << "no empty box beside an entry not chosen";
    const int mark = drawnPixels(checked, 0, kCheckColumn);
    EXPECT_GT(mark, 0);
    EXPECT_LT(mark, 80) << "a thin mark, not a filled box";

    const QImage highlighted = drawnEntry(menu, QString(), QStyle::State_Selected, false);
    EXPECT_EQ(qAlpha(highlighted.pixel(1, kEntry.height() / 2)), 0) << "inset from the menu's side";
    EXPECT_EQ(qAlpha(highlighted.pixel(5, 0)), 0) << "a rounded corner";
    EXPECT_EQ(highlighted.pixel(kEntry.width() / 2, kEntry.height() / 2), QColor(Qt::blue).rgba());
}

}  // namespace
}  // namespace vell
