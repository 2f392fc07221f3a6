/*
 * Drives a sectioned list in a window on the simulated Mac and checks what keys, clicks, hovering,
 * the wheel and passing time do to it. A test fills the model, show() builds the list over it, and
 * the test then writes the selection or sends input and reads back the selection, the actions kept
 * and the row views. Keys enter through the simulated world rather than a widget, so the control
 * beside the list records what the list let through. The list pointer is null until show(), so row
 * views can be asked for only after it, and input needs settleWindows() before its effect is read.
 */
#include "Platform/PlatformBinding.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/SectionedList.h"
#include "Vell/UI/Kit/SectionedListModel.h"
#include "Vell/Windowing/WindowLayer.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/DrawnColour.h"
#include "tests/Support/OffscreenApplication.h"

#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

using ListItem = SectionedListItem<int>;

// A control beside the list that takes the keys the list lets through.
class KeyTakingControl : public QWidget {
public:
    // A plain QWidget takes the focus neither by Tab nor by a click; this policy makes it behave
    // as an ordinary control.
    KeyTakingControl() { setFocusPolicy(Qt::StrongFocus); }
    // Qt key codes in the order they arrived, so an empty vector after a press means the key did
    // not get past the list.
    std::vector<int> keys;

protected:
    // The base handler is not called: it would ignore the event, and Qt would then offer the key
    // to the parent window.
    void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

// A heading is a row that cannot be selected and has no action. The identifier is captured by
// value because the closure that builds the label runs after this call has returned.
ListItem listHeading(int id) {
    return {id, false, nullptr, [id] { return new QLabel(QStringLiteral("Section %1").arg(id)); }};
}

// A sectioned list of search results in a window of the application on the simulated MacBook, frontmost so that
// the person's keys reach its monitors before any widget; the rows are headings 0, 3 and 5 around results 1, 2
// and 4, and each row's action is kept.
class SectionedListTest : public sim::test::SimulatedMacTest {
protected:
    // At 160 high and shared with the control, the window cannot hold the sixty rows of
    // useManyResults(), which the scrolling tests need.
    SectionedListTest() {
        world.activate(vellPid());
        window.setGeometry(300, 200, 240, 160);
    }
    // The list's pending hide of its scroll indicator is cancelled as it goes; the loop lets the cancelled wait end.
    ~SectionedListTest() override {
        // The window owns the list and would delete it only after this body, too late for the loop
        // to be turned below. A child deleted early leaves its parent, so it is not deleted twice;
        // without show() the pointer is null and nothing happens.
        delete list;
        settleWindows();
    }

    // The identifier is all that tells results apart, and it may be repeated: two calls with 7
    // give two rows that share a selection. The action writes to the fixture through `this`.
    ListItem result(int id) {
        return {id, true, [this, id] { activated.push_back(id); },
                [id] { return new QLabel(QStringLiteral("Result %1").arg(id)); }};
    }
    void setRows(std::vector<ListItem> rows) { model.setItems(std::move(rows)); }
    // Here a row's index equals its identifier, so rowView(3) is heading 3. That does not hold for
    // tests that set their own rows.
    void useSearchResults() {
        setRows({listHeading(0), result(1), result(2), listHeading(3), result(4), listHeading(5)});
    }
    // Call it once a test: a second call would replace the pointer to the first list and ask for a
    // second layout on the window. The control gets the focus after the window is activated, so
    // that a key the list does not swallow ends in `control.keys`.
    SectionedList& show() {
        list = new SectionedList(model, platform.events(), {4, QMargins(8, 8, 8, 8)});
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(list);
        layout->addWidget(&control);
        window.show();
        window.activateWindow();
        control.setFocus();
        settleWindows();
        return *list;
    }
    // Qt's queue and the simulated loop can each leave work for the other, so they are turned
    // alternately. Three rounds are a fixed bound, not a wait until nothing is left.
    void settleWindows() {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            settle();
        }
    }
    void press(std::uint32_t key) {
        world.typeKey(key, {});
        settleWindows();
    }
    // The person turns the wheel over the list, `lines` towards the end: sent to the viewport, where the window
    // layer's delivery brings it from the row under the pointer (its own suite shows that road).
    void scrollWheel(int lines) {
        const QPointF middle = QRectF(list->viewport()->rect()).center();
        // Qt counts 120 for one notch of a wheel, and a negative y scrolls towards the end:
        // scrollWheel(3) sends -360 and scrollWheel(-3) sends 360.
        QWheelEvent wheel(middle, list->viewport()->mapToGlobal(middle), QPoint(), QPoint(0, -120 * lines), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(list->viewport(), &wheel);
        settleWindows();
    }
    // Identifiers run from 0 to 59 and match the row indexes, so selecting 30 concerns
    // rowView(30).
    void useManyResults() {
        std::vector<ListItem> many;
        for (int id = 0; id < 60; ++id) many.push_back(result(id));
        setRows(many);
    }
    SectionedListRow& rowView(int index) const { return *list->rowViews().at(static_cast<std::size_t>(index)); }

    // Stays ahead of the widgets below, as Qt needs its application object before the first
    // QWidget is constructed.
    QApplication& application = offscreenApplication();
    PlatformBinding binding{platform};
    WindowLayer layer{platform, loop};
    // Declared before the model, which is constructed from it.
    Observable<std::optional<int>> selection{std::nullopt};
    SectionedListModel<int> model{selection};
    // Identifiers of the results whose action ran, in order and with repeats, so a double run
    // shows.
    std::vector<int> activated;
    QWidget window;
    // The layout makes this member a child of the window. Being declared after the window it is
    // destroyed first and leaves its parent; the other way round, the window would try to delete a
    // member.
    KeyTakingControl control;
    SectionedList* list = nullptr;
};

// Whether a key is swallowed depends on there being a selection, not on the selection moving: with
// 4 selected, Down finds only heading 5, stays at 4, and the key still does not reach the control.
TEST_F(SectionedListTest, TheArrowsSkipHeadingsWithoutWrappingAndAreSwallowedWhileASelectionIsPresent) {
    useSearchResults();
    show();
    const struct {
        std::optional<int> from;
        std::uint32_t key;
        std::optional<int> to;
    } cases[] = {
        {1, SectionedList::kDownArrowKey, 2},
        {2, SectionedList::kDownArrowKey, 4},  // past heading 3
        {4, SectionedList::kDownArrowKey, 4},  // only a heading after
        {4, SectionedList::kUpArrowKey, 2},
        {1, SectionedList::kUpArrowKey, 1},  // only a heading before
        {3, SectionedList::kDownArrowKey, 4},  // from a clicked heading
        {3, SectionedList::kUpArrowKey, 2},
        {5, SectionedList::kDownArrowKey, 5},  // the last row
        {0, SectionedList::kUpArrowKey, 0},  // the first row
        {42, SectionedList::kDownArrowKey, 42},  // no row has it
        {42, SectionedList::kUpArrowKey, 42},
    };
    for (const auto& [from, key, to] : cases) {
        // The failure message dereferences `from`, so a case without a selection does not belong
        // in this table.
        selection.set(from);
        press(key);
        EXPECT_EQ(selection.get(), to) << *from << " key " << key;
    }
    EXPECT_THAT(control.keys, IsEmpty()) << "every press was swallowed";
}

TEST_F(SectionedListTest, ReturnRunsTheActionOfTheFirstRowWithTheSelectionSelectableOrNot) {
    bool headingRan = false;
    // The row with identifier 3 cannot be selected by the arrows but has an action, and it sits at
    // index 1; the two rows of identifier 7 are at indexes 2 and 3.
    setRows({listHeading(0), {3, false, [&] { headingRan = true; }, nullptr}, result(7), result(7)});
    show();
    selection.set(7);
    press(SectionedList::kReturnKey);
    EXPECT_THAT(activated, ElementsAre(7)) << "once, for the first of two rows of one identifier";
    EXPECT_EQ(rowView(2).fillOpacity(), SectionedListRow::kSelectedFillOpacity);
    EXPECT_EQ(rowView(3).fillOpacity(), SectionedListRow::kSelectedFillOpacity) << "both rows show it";
    selection.set(3);
    press(SectionedList::kReturnKey);
    EXPECT_TRUE(headingRan);
    selection.set(0);
    press(SectionedList::kReturnKey);
    selection.set(42);
    press(SectionedList::kReturnKey);
    EXPECT_THAT(activated, ElementsAre(7)) << "a heading without an action, and no row";
    EXPECT_THAT(control.keys, IsEmpty());
}

TEST_F(SectionedListTest, WithoutASelectionOrWhileEditingTheKeysReachTheOtherControls) {
    useSearchResults();
    show();
    for (const std::uint32_t key : {SectionedList::kDownArrowKey, SectionedList::kUpArrowKey, SectionedList::kReturnKey}) {
        press(key);
    }
    EXPECT_THAT(control.keys, ElementsAre(Qt::Key_Down, Qt::Key_Up, Qt::Key_Return));
    EXPECT_EQ(selection.get(), std::nullopt);

    // Cleared so that the next expectation counts just the presses made while editing.
    control.keys.clear();
    selection.set(1);
    list->setEditing(true);
    // Had the list handled these, Down would have moved the selection from 1 to 2 and Return would
    // have added an entry to `activated`.
    for (const std::uint32_t key : {SectionedList::kDownArrowKey, SectionedList::kReturnKey}) press(key);
    EXPECT_THAT(control.keys, ElementsAre(Qt::Key_Down, Qt::Key_Return));
    EXPECT_EQ(selection.get(), 1);
    EXPECT_THAT(activated, IsEmpty());
    QTest::mouseClick(&rowView(4), Qt::LeftButton);
    EXPECT_EQ(selection.get(), 4) << "clicks still select";

    list->setEditing(false);
    // From 4, Up passes heading 3 and lands on 2, which shows the list has the keys again.
    press(SectionedList::kUpArrowKey);
    EXPECT_EQ(selection.get(), 2);
}

// The final expectation allows one entry, so it also fails if a single click runs the action.
TEST_F(SectionedListTest, AClickSelectsAnyRowAndADoubleClickRunsTheActionOnce) {
    useSearchResults();
    show();
    QTest::mouseClick(&rowView(3), Qt::LeftButton);
    EXPECT_EQ(selection.get(), 3) << "a heading too";
    EXPECT_EQ(rowView(3).fillOpacity(), 0) << "without a highlight";
    EXPECT_EQ(rowView(3).foreground(), labelColors::primary);
    // The system sends the first press of a double-click as a click.
    QTest::mouseClick(&rowView(2), Qt::LeftButton);
    QTest::mouseDClick(&rowView(2), Qt::LeftButton);
    EXPECT_EQ(selection.get(), 2);
    EXPECT_THAT(activated, ElementsAre(2));
}

// Twelve rows of at least 40 need 480 or more in a window 160 high. Squeezed rows would fail the
// height checks, and a list that could not scroll would keep a maximum of 0.
TEST_F(SectionedListTest, RowsMoreThanTheViewHoldsScrollAtTheirContentsHeightRatherThanBeingSqueezed) {
    std::vector<ListItem> rows;
    for (int id = 0; id < 12; ++id) {
        rows.push_back({id, true, nullptr, [] {
                            auto* tall = new QLabel(QStringLiteral("Tall"));
                            tall->setFixedHeight(40);
                            return tall;
                        }});
    }
    setRows(std::move(rows));
    show();
    EXPECT_GE(rowView(0).height(), 40);
    EXPECT_GE(rowView(11).height(), 40);
    EXPECT_GT(list->verticalScrollBar()->maximum(), 0);
}

TEST_F(SectionedListTest, RowsAreFilledAndShapedByWhetherTheyCanBeSelected) {
    setRows({listHeading(0), result(1), {2, true, nullptr, nullptr}});
    show();
    EXPECT_EQ(rowView(0).cornerRadius(), 0);
    EXPECT_EQ(rowView(1).cornerRadius(), 10);
    EXPECT_GE(rowView(2).width(), 22);
    EXPECT_GE(rowView(2).height(), 22) << "an empty row keeps its least size";
    // The events go straight to the row, so the simulated pointer takes no part and a row stays
    // hovered until it is sent the leave event.
    const auto hover = [](SectionedListRow& row, bool entering) {
        if (entering) {
            QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
            QCoreApplication::sendEvent(&row, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(&row, &leave);
        }
    };
    EXPECT_EQ(rowView(1).fillOpacity(), 0);
    hover(rowView(1), true);
    EXPECT_EQ(rowView(1).fillOpacity(), SectionedListRow::kHoveredFillOpacity);
    selection.set(1);
    EXPECT_EQ(rowView(1).fillOpacity(), SectionedListRow::kSelectedFillOpacity) << "selected over hovered";
    hover(rowView(1), false);
    // The heading is hovered as well as selected before it is checked, so either state wrongly
    // filling it would show.
    hover(rowView(0), true);
    selection.set(0);
    EXPECT_EQ(rowView(0).fillOpacity(), 0) << "a heading is never filled";
}

TEST_F(SectionedListTest, ASelectedRowDrawsInTheDarkPrimaryColourUnderTheLightAppearance) {
    useSearchResults();
    show();
    selection.set(1);
    // Reads the palette handed to the content widget, so it suits only rows that have content.
    const auto contentColour = [&](int index) { return rowView(index).content()->palette().color(QPalette::WindowText); };
    EXPECT_EQ(contentColour(1), labelColors::primaryDark);
    EXPECT_EQ(contentColour(2), labelColors::primary);
    list->setColorScheme(ColorScheme::dark);
    EXPECT_EQ(contentColour(1), labelColors::primaryDark);
    EXPECT_EQ(contentColour(2), labelColors::primaryDark) << "the dark appearance's own primary colour";
}

// The selected row's fill is the accent of the list's appearance: on the dark one it stayed the light accent.
TEST_F(SectionedListTest, ASelectedRowIsFilledWithTheAccentOfTheListsAppearance) {
    useSearchResults();
    show();
    selection.set(1);
    // Light comes twice to show that the fill also changes back from dark.
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark, ColorScheme::light}) {
        const bool dark = scheme == ColorScheme::dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        list->setColorScheme(scheme);
        QImage drawn(rowView(1).size(), QImage::Format_ARGB32);
        drawn.fill(Qt::transparent);
        // Leaving out the window background keeps the image transparent except for what the row
        // and its children paint, so the fill keeps its own opacity and can be compared with the
        // colour made by `filled`.
        rowView(1).render(&drawn, {}, {}, QWidget::DrawChildren);
        const auto filled = [](bool inDark) {
            return labelColors::withOpacity(labelColors::inAppearance(labelColors::accent, inDark),
                                            SectionedListRow::kSelectedFillOpacity);
        };
        EXPECT_TRUE(drawsColour(drawn, filled(dark)));
        EXPECT_FALSE(drawsColour(drawn, filled(!dark)));
    }
}

TEST_F(SectionedListTest, ASelectionSetByTheOwnerScrollsItsRowToTheCentreAndNoneLeavesThePlace) {
    useManyResults();
    show();
    QScrollBar* bar = list->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    selection.set(30);
    const SectionedListRow& row = rowView(30);
    // The row's y counts from the top of the scrolled content, so the bar's value is taken off to
    // get its place in the viewport. The tolerance of 1 covers the halving of odd heights.
    const int rowCentreInView = row.y() + row.height() / 2 - bar->value();
    EXPECT_NEAR(rowCentreInView, list->viewport()->height() / 2, 1);
    const int scrolled = bar->value();
    selection.set(std::nullopt);
    EXPECT_EQ(bar->value(), scrolled);
    selection.set(59);
    EXPECT_EQ(bar->value(), bar->maximum()) << "as near the centre as the end allows";
}

TEST_F(SectionedListTest, TheScrollIndicatorsFlashOnceEachTimeTheListIsShown) {
    useSearchResults();
    show();
    EXPECT_EQ(list->scrollIndicatorsFlashTrigger(), 1);
    list->hide();
    list->show();
    settleWindows();
    EXPECT_EQ(list->scrollIndicatorsFlashTrigger(), 2);
    // No loop turn is allowed between showing and hiding, so the flash is still pending when the
    // list goes.
    list->hide();
    list->show();
    list->hide();
    settleWindows();
    EXPECT_EQ(list->scrollIndicatorsFlashTrigger(), 2) << "gone before its turn came";
}

TEST_F(SectionedListTest, TheScrollIndicatorShowsWhenTheListIsShownAndWhileThePersonScrollsThenHidesWhenIdle) {
    useManyResults();
    show();
    const QScrollBar& bar = *list->verticalScrollBar();
    const int viewportWidth = list->viewport()->width();
    // Time is simulated: advancing it makes waits due, and settling lets them run.
    const auto idleFor = [&](Duration wait) {
        time.advance(wait);
        settleWindows();
    };
    EXPECT_TRUE(bar.isVisible()) << "flashed as the list came on screen";
    // One millisecond short of the delay the indicator is still there, and the next millisecond
    // hides it, which fixes the limit exactly.
    idleFor(TransientScrollIndicator::kIdleDelay - 1ms);
    EXPECT_TRUE(bar.isVisible());
    idleFor(1ms);
    EXPECT_FALSE(bar.isVisible());
    EXPECT_EQ(list->viewport()->width(), viewportWidth) << "hiding the indicator moves no row";

    selection.set(30);
    EXPECT_FALSE(bar.isVisible()) << "scrolling to the selection is not the person's scrolling";
    const int centred = bar.value();
    scrollWheel(3);
    EXPECT_GT(bar.value(), centred);
    EXPECT_TRUE(bar.isVisible());
    // The second turn comes half a delay after the first. Another half later a full delay has
    // passed since the first turn but only half since the second, so the indicator must still
    // show.
    idleFor(TransientScrollIndicator::kIdleDelay / 2);
    scrollWheel(-3);
    idleFor(TransientScrollIndicator::kIdleDelay / 2);
    EXPECT_TRUE(bar.isVisible()) << "each turn of the wheel restarts the idle delay";
    idleFor(TransientScrollIndicator::kIdleDelay / 2);
    EXPECT_FALSE(bar.isVisible());

    list->hide();
    list->show();
    settleWindows();
    EXPECT_TRUE(bar.isVisible()) << "shown anew, flashed anew";
}

// The flash is counted even though there is nothing to scroll, so the count alone does not mean
// that the indicator was seen.
TEST_F(SectionedListTest, TheScrollIndicatorStaysHiddenWhenTheRowsFit) {
    setRows({result(1)});
    show();
    scrollWheel(3);
    EXPECT_EQ(list->scrollIndicatorsFlashTrigger(), 1);
    EXPECT_FALSE(list->scrollIndicator().isShown()) << "nor would it show once the rows grow";
}

}  // namespace
}  // namespace vell::test
