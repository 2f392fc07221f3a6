/*
 * Lays out the form, its sections and its annotations offscreen and checks their geometry,
 * painting, focus order and accessibility. A test builds a small widget tree, has it shown and its
 * events handled, and then reads positions, pixels or the focused widget, which mean little before
 * that. The plain tests check values alone and need no application object. Whether descriptions
 * show is a value set on a surrounding widget, and an annotation takes it from the nearest one
 * that has it.
 */
#include "Vell/UI/Kit/AnnotationView.h"
#include "Vell/UI/Kit/SettingsDescriptionsVisible.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/WindowPalette.h"
#include "Vell/UI/Kit/ZelForm.h"
#include "Vell/UI/Kit/ZelFormMargins.h"
#include "Vell/UI/Kit/ZelSection.h"
#include "tests/Support/DrawnColour.h"
#include "tests/Support/OffscreenApplication.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <vector>

namespace vell::test {
namespace {

// The margin is half of what the form has beyond 736 points, and never negative: 1000 gives (1000
// - 736) / 2 = 132 and 737 gives 0.5. Narrower, negative and NaN widths give 0, while an infinite
// width gives an infinite margin. Exact comparison works because halves are exact in a double.
TEST(ZelFormMarginsTest, RowsKeepTheWidthA736PointFormGivesThemAndWiderFormsCentreThem) {
    const struct {
        double formWidth;
        double margin;
    } cases[] = {
        {0, 0},       {700, 0},     {735.5, 0},   {736, 0},
        {737, 0.5},   {1000, 132},  {1200, 232},  {-50, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()},
    };
    for (const auto& [formWidth, margin] : cases) {
        SCOPED_TRACE(formWidth);
        EXPECT_EQ(zelForm::horizontalMargin(formWidth), margin);
    }
}

// Widgets laid out offscreen, as the settings window lays them out.
class SettingsFormTest : public ::testing::Test {
protected:
    static void layOut(QWidget& widget, int width) {
        // heightForWidth() is -1 for a widget whose height does not depend on its width. Such a
        // widget gets a height of 400.
        widget.resize(width, widget.heightForWidth(width) > 0 ? widget.heightForWidth(width) : 400);
        widget.show();
        QCoreApplication::processEvents();
    }

    // Makes sure the application object exists before a test body creates its first widget, as Qt
    // requires.
    QApplication& application = offscreenApplication();
};

TEST_F(SettingsFormTest, TheFormsMarginsFollowItsWidthAsItIsLaidOut) {
    ZelForm form;
    auto* section = new ZelSection;
    section->addRow(new QLabel("Row"));
    form.addSection(section);
    EXPECT_EQ(form.horizontalMargin(), 0) << "before any layout";
    const struct {
        int width;
        // Goes from wide to narrow on the same form, so the margins must shrink again after
        // growing. Below 736 the rows take the full width, as with 600.
        int rowsWidth;
    } cases[] = {{1200, 736}, {1000, 736}, {737, 736}, {736, 736}, {600, 600}};
    for (const auto& [width, rowsWidth] : cases) {
        SCOPED_TRACE(width);
        layOut(form, width);
        EXPECT_EQ(section->width(), rowsWidth);
        // Widgets sit on whole pixels, so the margin is cut down: at 737 it is 0.5, the section
        // starts at 0 and the odd pixel is left on the right.
        EXPECT_EQ(section->geometry().left(), static_cast<int>(std::floor(zelForm::horizontalMargin(width))));
    }
}

// The scroller of a form taller than its window keeps no light track of its own: below its knob the window shows
// through it in either appearance, and the knob stands out of the window, at each switch of the appearance.
TEST_F(SettingsFormTest, TheScrollerShowsTheWindowThroughItsTrackAndItsKnobInEitherAppearance) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new ZelForm;
    layout->addWidget(form);
    auto* section = new ZelSection;
    // Forty rows are far taller than the 200 pixel window, so the scroll bar has to show.
    for (int row = 0; row < 40; ++row) section->addRow(new QLabel("Row"));
    form->addSection(section);
    window.resize(400, 200);
    window.show();
    QCoreApplication::processEvents();
    // Light comes twice so that the way back from dark is checked too, where a colour kept from
    // the dark palette would show.
    for (const SystemAppearance shown : {SystemAppearance::light, SystemAppearance::dark, SystemAppearance::light}) {
        SCOPED_TRACE(shown == SystemAppearance::dark ? "dark" : "light");
        window.setPalette(windowPalette(shown));
        QCoreApplication::processEvents();
        const QScrollBar& scroller = *form->verticalScrollBar();
        ASSERT_TRUE(scroller.isVisibleTo(&window));
        const int ground = window.palette().color(QPalette::Window).lightness();
        const QPoint middle(scroller.width() / 2, 0);
        // The form stays scrolled to its top, so the knob is at the upper end and a point 4 pixels
        // above the bottom falls on bare track. With a window lightness of 40, the track may be 32
        // to 48.
        EXPECT_NEAR(test::drawnAt(window, scroller, middle + QPoint(0, scroller.height() - 4)).lightness(), ground, 8)
            << "the track";
        // Twelve pixels down lies on the knob while the form is at its top. It may be lighter or
        // darker than the window, as long as the difference is more than 24.
        EXPECT_GT(std::abs(test::drawnAt(window, scroller, middle + QPoint(0, 12)).lightness() - ground), 24)
            << "the knob";
    }
}

TEST_F(SettingsFormTest, TheFormIsOneAccessibleContainerWhoseRowsStayReachableAndHandsItsFocusToThem) {
    ZelForm form;
    auto* section = new ZelSection;
    auto* toggle = new QCheckBox("Show on hover");
    section->addRow(toggle);
    form.addSection(section);
    layOut(form, 800);
    // The form takes no focus itself but passes it to its first control.
    EXPECT_EQ(form.focusProxy(), toggle);
    QAccessibleInterface* container = QAccessible::queryAccessibleInterface(&form);
    ASSERT_NE(container, nullptr);
    EXPECT_GT(container->childCount(), 0);
    QAccessibleInterface* found = QAccessible::queryAccessibleInterface(toggle);
    ASSERT_NE(found, nullptr);
    bool inside = false;
    // Climbs from the toggle through its accessible parents until it meets the form. Widgets
    // between the two are allowed, so the toggle need not be a direct child.
    for (QAccessibleInterface* up = found->parent(); up && !inside; up = up->parent()) inside = up->object() == &form;
    EXPECT_TRUE(inside) << "the toggle is reached through the form";
}

// Sections added after the window's other widgets were made: Tab still walks the form's controls in a row.
TEST_F(SettingsFormTest, TabMovesThroughAllOfTheFormsControlsAsOneRegionBeforeLeavingIt) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = new QPushButton("Before");
    auto* form = new ZelForm;
    column->addWidget(before);
    column->addWidget(form);
    // Made before any section exists. A tab order that simply followed creation would reach this
    // button ahead of the form's controls.
    auto* after = new QPushButton("After");
    column->addWidget(after);
    std::vector<QWidget*> controls;
    ZelSection* section = nullptr;
    for (const char* title : {"Show on hover", "Show on click"}) {
        section = new ZelSection;
        auto* toggle = new QCheckBox(title);
        section->addRow(toggle);
        // A label takes no keyboard focus, so the walk must pass over it.
        section->addRow(new QLabel("no stop"));
        controls.push_back(toggle);
        form->addSection(section);
    }
    auto* lateRow = new QCheckBox("Added before the form shows");
    // Goes into the last section after that section has joined the form, so the form has to take
    // in rows that arrive later.
    section->addRow(lateRow);
    controls.push_back(lateRow);
    layOut(window, 500);
    window.activateWindow();
    // Keyboard focus needs an active window. Without one focusWidget() could be null, and the key
    // clicks would have no target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    form->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), controls.front()) << "focus given to the form goes to its first control";
    before->setFocus();
    std::vector<QWidget*> walked;
    // One press more than there are controls: from "Before", three presses visit the three check
    // boxes and the fourth leaves for "After".
    for (std::size_t press = 0; press <= controls.size(); ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked.push_back(QApplication::focusWidget());
    }
    std::vector<QWidget*> expected = controls;
    expected.push_back(after);
    EXPECT_EQ(walked, expected);
    // Focus is on "After" at this point, so one step back must land on the late row and not on the
    // form's first control.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), controls.back()) << "Shift-Tab comes back into the form at its end";
}

TEST_F(SettingsFormTest, AnEmptyHeaderOrFooterTakesNoSpaceAndAHeaderIsAHeading) {
    QWidget frame;
    auto* column = new QVBoxLayout(&frame);
    auto* plain = new ZelSection;
    plain->addRow(new QLabel("Row"));
    auto* header = new QLabel("Hotkeys");
    auto* footer = new QLabel("Shown below.");
    auto* titled = new ZelSection(true, header, footer);
    titled->addRow(new QLabel("Row"));
    column->addWidget(plain);
    column->addWidget(titled);
    layOut(frame, 500);
    EXPECT_EQ(plain->rows()->geometry().top(), 0) << "no header room";
    // QRect::bottom() is the last pixel row inside the rectangle, so rows that reach the section's
    // lower edge end at height() - 1.
    EXPECT_EQ(plain->rows()->geometry().bottom(), plain->height() - 1) << "no footer room";
    EXPECT_GT(titled->rows()->geometry().top(), 0);
    EXPECT_LT(titled->rows()->geometry().bottom(), titled->height() - 1);
    EXPECT_EQ(plain->header(), nullptr);
    // The role belongs to the widget that holds the label, not to the label itself. The footer's
    // holder is checked the same way and must not be a heading.
    QAccessibleInterface* heading = QAccessible::queryAccessibleInterface(header->parentWidget());
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->role(), QAccessible::Heading);
    EXPECT_NE(QAccessible::queryAccessibleInterface(footer->parentWidget())->role(), QAccessible::Heading);
}

TEST_F(SettingsFormTest, ABorderedSectionDrawsTheRowBoxAndAnUnborderedOneLeavesItClear) {
    for (const bool isBordered : {true, false}) {
        SCOPED_TRACE(isBordered);
        ZelSection section(isBordered);
        // Leaves pixels that nothing paints fully transparent in the grabbed image, so alpha alone
        // tells whether the box was drawn.
        section.setAttribute(Qt::WA_TranslucentBackground);
        section.addRow(new QLabel(" "));
        layOut(section, 300);
        const QImage image = section.grab().toImage();
        const QPoint middle = section.rows()->geometry().center();
        // The point lies 100 pixels right of the middle, still inside the rows of a section 300
        // wide, and the blank label paints no text that could be taken for the box.
        const QColor drawn = image.pixelColor(middle.x() + 100, middle.y());
        EXPECT_EQ(drawn.alpha() > 0, isBordered) << drawn.name(QColor::HexArgb).toStdString();
    }
}

TEST(AnnotationStyleTest, AnAnnotationSitsLeadingTwoPointsBelowInTheSecondaryColour) {
    const AnnotationStyle style;
    EXPECT_EQ(style.alignment, Qt::AlignLeading);
    EXPECT_EQ(style.spacing, 2);
    EXPECT_FALSE(style.font.has_value()) << "the subheadline font";
    // Black at 128 of 255, about half opaque, so it takes on some of whatever lies behind it.
    EXPECT_EQ(style.foreground, QColor(0, 0, 0, 128));
}

TEST_F(SettingsFormTest, AnAnnotationShowsUnlessDescriptionsAreHiddenAroundItAndHiddenTakesNoRoom) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* annotation = new AnnotationView(new QCheckBox("Show on hover"), "Hovering shows the hidden section.");
    column->addWidget(annotation);
    // Takes up the spare height of the window. Without it the annotation would be stretched, and
    // its height would say nothing about hidden text.
    column->addStretch();
    layOut(window, 400);
    EXPECT_TRUE(annotation->isDescriptionShown()) << "nothing set the value";
    EXPECT_EQ(annotation->description()->font(), sharedFonts::subheadline());
    const int shownHeight = annotation->height();
    // The control is the first item of the annotation's layout. Its own height is what must remain
    // once the text and the spacing are gone.
    const int controlHeight = annotation->layout()->itemAt(0)->widget()->sizeHint().height();

    setSettingsDescriptionsVisible(window, false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(annotation->isDescriptionShown());
    EXPECT_EQ(annotation->height(), controlHeight) << "no gap left";

    setSettingsDescriptionsVisible(window, true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(annotation->isDescriptionShown());
    EXPECT_EQ(annotation->height(), shownHeight);
}

TEST_F(SettingsFormTest, AnAnnotationPutInsideAHiddenWindowAfterTheValueWasSetIsHidden) {
    QWidget window;
    // Set before the annotation exists, so it has to look for the value when it gets a parent and
    // cannot rely on being told of a change.
    setSettingsDescriptionsVisible(window, false);
    auto* column = new QVBoxLayout(&window);
    auto* inner = new QWidget;
    column->addWidget(inner);
    auto* annotation = new AnnotationView(new QLabel("Control"), "Description");
    EXPECT_TRUE(annotation->isDescriptionShown()) << "alone";
    (new QVBoxLayout(inner))->addWidget(annotation);
    // Checked without handling any events, so the value must apply as soon as the annotation is
    // put inside.
    EXPECT_FALSE(annotation->isDescriptionShown()) << "the value of the window around it";
    EXPECT_FALSE(settingsDescriptionsVisible(*inner));
    // The window still says false. The value on the inner widget is closer to the annotation and
    // so overrides it.
    setSettingsDescriptionsVisible(*inner, true);
    EXPECT_TRUE(annotation->isDescriptionShown()) << "the nearest value wins";
}

TEST_F(SettingsFormTest, ALongAnnotationWrapsAndTheRowGrowsInsteadOfCuttingItShort) {
    const QString longText = QString("Hovering over the menu bar shows the hidden section. ").repeated(6);
    QWidget narrow;
    auto* column = new QVBoxLayout(&narrow);
    auto* annotation = new AnnotationView(new QLabel("Control"), longText);
    column->addWidget(annotation);
    column->addStretch();
    layOut(narrow, 200);
    const QLabel* description = annotation->description();
    EXPECT_TRUE(description->wordWrap());
    const int lineHeight = description->fontMetrics().lineSpacing();
    // Taller than three lines shows that the text really wrapped at 200 pixels.
    EXPECT_GT(description->height(), 3 * lineHeight);
    // heightForWidth() is the height the wrapped text needs at its present width, so a smaller
    // label would cut off its last lines.
    EXPECT_GE(description->height(), description->heightForWidth(description->width()));
    EXPECT_LE(description->width(), 200);
}

}  // namespace
}  // namespace vell::test
