/*
 * Checks the warning pill from its data to its pixels: which parts a notice calls for, how they
 * are styled and read by accessibility, and how the panel is drawn. Most tests build a notice
 * through one helper, make a pill from it and, where size or events matter, lay it out at a given
 * width. Colours are checked by rendering the pill to an image and sampling it, or by comparing
 * its symbol with one drawn separately. The tint follows the palette of the window holding the
 * pill, so a change of appearance is made there and not on the pill.
 */
#include "Platform/AppKit/SystemSymbolImage.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/SettingsWarningPill.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/WindowPalette.h"
#include "tests/Support/OffscreenApplication.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace vell::test {
namespace {

// The tint every notice here is made with. The appearance test expects a pill given this colour to
// show labelColors::orange in a light window and labelColors::orangeDark in a dark one.
const QColor kOrange{255, 149, 0};

// Message, symbol and tint are fixed, so a test names just the parts that decide about title and
// button. A test needing another message or symbol changes the returned notice before making its
// pill.
SettingsWarningNotice notice(std::optional<QString> title, std::optional<QString> actionTitle,
                             std::function<void()> action) {
    return {std::move(title), "Live previews are off.", "eye.slash", kOrange, std::move(actionTitle),
            std::move(action)};
}

TEST(SettingsWarningNoticeTest, AButtonOnlyWithBothItsTitleAndActionAndOneElementWithoutAnAction) {
    const auto act = [] {};
    // The two answers rest on different conditions: the button needs title and action, while being
    // read as one element depends on the action alone. Hence the third case, an action without a
    // title, has no button and is still not read as one.
    const struct {
        const char* what;
        std::optional<QString> actionTitle;
        std::function<void()> action;
        bool showsButton;
        bool readAsOne;
    } cases[] = {
        {"neither", std::nullopt, nullptr, false, true},
        {"a title without an action", "Open Advanced", nullptr, false, true},
        {"an action without a title", std::nullopt, act, false, false},
        {"both", "Open Advanced", act, true, false},
    };
    // The names bind by position, so they must stay in the order of the struct's members, and a
    // member added there needs a name here.
    for (const auto& [what, actionTitle, action, showsButton, readAsOne] : cases) {
        SCOPED_TRACE(what);
        const SettingsWarningNotice made = notice(std::nullopt, actionTitle, action);
        EXPECT_EQ(made.showsButton(), showsButton);
        EXPECT_EQ(made.isReadAsOneElement(), readAsOne);
    }
    // The style depends on the title: without one the message stands alone, with one it becomes
    // the line beneath it.
    EXPECT_EQ(notice(std::nullopt, std::nullopt, nullptr).messageStyle(), SettingsWarningNotice::MessageStyle::standalone);
    EXPECT_EQ(notice("Previews", std::nullopt, nullptr).messageStyle(), SettingsWarningNotice::MessageStyle::underTitle);
}

class SettingsWarningPillTest : public ::testing::Test {
protected:
    // The height is asked of the pill for this width, since a wrapping message makes it taller as
    // the width shrinks.
    static void layOut(QWidget& widget, int width) {
        widget.resize(width, widget.heightForWidth(width));
        widget.show();
        QCoreApplication::processEvents();
    }

    QApplication& application = offscreenApplication();
};

TEST_F(SettingsWarningPillTest, AMessageAloneIsTheCalloutAtMediumWeightAndUnderATitleTheSecondaryCaption) {
    // Neither pill is laid out or shown in this test, so fonts and colour roles have to be in
    // place once the constructor returns.
    SettingsWarningPill alone(notice(std::nullopt, std::nullopt, nullptr));
    EXPECT_EQ(alone.titleLabel(), nullptr);
    EXPECT_EQ(alone.messageLabel()->font().pointSizeF(), sharedFonts::callout().pointSizeF());
    EXPECT_EQ(alone.messageLabel()->font().weight(), QFont::Medium);
    // The kit's primary and secondary texts, read from the window's palette so that they follow its appearance.
    EXPECT_EQ(alone.messageLabel()->foregroundRole(), QPalette::WindowText);

    SettingsWarningPill titled(notice("Previews", std::nullopt, nullptr));
    ASSERT_NE(titled.titleLabel(), nullptr);
    EXPECT_EQ(titled.titleLabel()->text(), "Previews");
    EXPECT_EQ(titled.titleLabel()->font().weight(), QFont::DemiBold);
    EXPECT_EQ(titled.titleLabel()->font().pointSizeF(), sharedFonts::callout().pointSizeF());
    EXPECT_EQ(titled.messageLabel()->font().pointSizeF(), sharedFonts::caption().pointSizeF());
    EXPECT_EQ(titled.messageLabel()->foregroundRole(), QPalette::PlaceholderText);
}

TEST_F(SettingsWarningPillTest, TheButtonRunsTheActionAndShowsOnlyWithBoth) {
    int runs = 0;
    SettingsWarningPill pill(notice(std::nullopt, "Open Advanced", [&runs] { ++runs; }));
    layOut(pill, 500);
    ASSERT_NE(pill.button(), nullptr);
    EXPECT_EQ(pill.button()->text(), "Open Advanced");
    // The click lands in the middle of the button, so the pill has to be laid out first for the
    // button to have its place.
    QTest::mouseClick(pill.button(), Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    // The temporary pill lives until the end of the whole statement, so its button is asked for
    // and compared while the pill still exists.
    EXPECT_EQ(SettingsWarningPill(notice(std::nullopt, "Open Advanced", nullptr)).button(), nullptr);
    EXPECT_EQ(SettingsWarningPill(notice(std::nullopt, std::nullopt, [] {})).button(), nullptr);
}

TEST_F(SettingsWarningPillTest, WithoutAnActionAccessibilityReadsOneElementAndWithOneItsPartsApart) {
    SettingsWarningPill plain(notice("Previews", std::nullopt, nullptr));
    layOut(plain, 500);
    QAccessibleInterface* one = QAccessible::queryAccessibleInterface(&plain);
    ASSERT_NE(one, nullptr);
    // The labels are withheld as children and their texts joined into the pill's own name, title
    // first, with a comma between.
    EXPECT_EQ(one->childCount(), 0);
    EXPECT_EQ(one->text(QAccessible::Name), "Previews, Live previews are off.");

    SettingsWarningPill actionable(notice("Previews", "Open Advanced", [] {}));
    layOut(actionable, 500);
    QAccessibleInterface* apart = QAccessible::queryAccessibleInterface(&actionable);
    ASSERT_NE(apart, nullptr);
    // Asserted and not merely expected, because child(2) is used next and is there only with three
    // children. They come in reading order: title 0, message 1, button 2.
    ASSERT_EQ(apart->childCount(), 3) << "title, message and button; never the symbol";
    EXPECT_EQ(apart->child(2)->object(), actionable.button());
    // child() and indexOfChild() must be inverse to each other, so the part handed out for index 1
    // has to be found at 1 again.
    EXPECT_EQ(apart->indexOfChild(apart->child(1)), 1);
}

TEST_F(SettingsWarningPillTest, ALongMessageWrapsAndThePillGrowsWithItsSymbolCentred) {
    SettingsWarningNotice longNotice = notice(std::nullopt, std::nullopt, nullptr);
    SettingsWarningPill shortPill(longNotice);
    // The short pill is already made and keeps the message it was given, so the same notice can be
    // changed for the long one.
    longNotice.message = QString("Live previews of the menu bar are off, so the layout shows saved images. ").repeated(5);
    SettingsWarningPill longPill(longNotice);
    layOut(shortPill, 260);
    layOut(longPill, 260);
    EXPECT_GT(longPill.height(), 2 * shortPill.height());
    EXPECT_LE(longPill.messageLabel()->geometry().right(), 260);
    // Looked up by object name, since a search by type alone could return another label of the
    // pill.
    const QLabel* symbol = longPill.findChild<QLabel*>("pillSymbol");
    ASSERT_NE(symbol, nullptr);
    // One pixel is allowed for rounding: the centre of a 40 high rectangle is 19 by
    // QRect::center(), while 40 / 2 gives 20.
    EXPECT_NEAR(symbol->geometry().center().y(), longPill.height() / 2, 1);
}

TEST_F(SettingsWarningPillTest, TheSymbolIsDrawnInThePaletteModeItsMarkWhiteOnItsShapeInTheTint) {
    SettingsWarningNotice information = notice(std::nullopt, std::nullopt, nullptr);
    information.systemImage = "info.circle.fill";
    SettingsWarningPill pill(information);
    const QLabel* symbol = pill.findChild<QLabel*>("pillSymbol");
    ASSERT_NE(symbol, nullptr);
    // The expected image is drawn at the width the pill chose, so the comparison covers colours
    // and shape without fixing a size here.
    EXPECT_EQ(symbol->pixmap().toImage(), systemSymbolImage("info.circle.fill", symbol->pixmap().width(),
                                                            SymbolPalette{Qt::white, kOrange}));
}

// On the dark window the glass, the symbol and the button take the tint's dark value, and the light one again after
// a switch back: the pill kept the light orange in both.
TEST_F(SettingsWarningPillTest, TheTintTakesTheValueOfTheWindowsAppearanceAtEachSwitch) {
    QWidget window;
    auto* pill = new SettingsWarningPill(notice(std::nullopt, "Open Advanced", [] {}), &window);
    // Without the effect and with a translucent background, grab() holds the panel's own colour,
    // not one mixed with a shadow or an opaque backdrop.
    pill->setGraphicsEffect(nullptr);
    pill->setAttribute(Qt::WA_TranslucentBackground);
    layOut(*pill, 300);
    // Dark comes twice so that the switch is seen in both directions. The pill gets no call of its
    // own: it has to react to the palette set on its window.
    for (const SystemAppearance shown : {SystemAppearance::dark, SystemAppearance::light, SystemAppearance::dark}) {
        const bool dark = shown == SystemAppearance::dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        window.setPalette(windowPalette(shown));
        const QColor tint = dark ? labelColors::orangeDark : labelColors::orange;
        // The point lies at mid-width, 3 pixels below the top, on bare glass above the content. At
        // an alpha of 0.18, about 46 of 255, one stored step of a channel is worth about 5.5, so
        // rounding can shift green by nearly 3.
        EXPECT_NEAR(pill->grab().toImage().pixelColor(pill->width() / 2, 3).green(), tint.green(), 3) << "the glass";
        const QLabel* symbol = pill->findChild<QLabel*>("pillSymbol");
        ASSERT_NE(symbol, nullptr);
        EXPECT_EQ(symbol->pixmap().toImage(), systemSymbolImage("eye.slash", symbol->pixmap().width(),
                                                                SymbolPalette{Qt::white, tint}));
        // QColor::name() gives the form #rrggbb in lower case and contains() minds the case, so
        // the style sheet has to spell the tint that way.
        EXPECT_TRUE(pill->button()->styleSheet().contains(tint.name())) << pill->button()->styleSheet().toStdString();
    }
}

TEST_F(SettingsWarningPillTest, ThePanelIsTintedGlassWithABorderOfTheTint) {
    SettingsWarningPill pill(notice(std::nullopt, std::nullopt, nullptr));
    pill.setGraphicsEffect(nullptr);
    pill.setAttribute(Qt::WA_TranslucentBackground);
    layOut(pill, 300);
    const QImage image = pill.grab().toImage();
    const QColor inside = image.pixelColor(pill.width() / 2, 3);
    // The same bare spot of glass as above. Red can be compared exactly, as a full channel of 255
    // survives being multiplied by the alpha and divided again, while values in between may be
    // rounded.
    EXPECT_NEAR(inside.alphaF(), 0.18, 0.02);
    EXPECT_EQ(inside.red(), kOrange.red());
    // This pixel lies outside the curve of the corner; the translucent background set above is
    // what lets it stay fully clear.
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0) << "the rounded corner";
}

}  // namespace
}  // namespace vell::test
