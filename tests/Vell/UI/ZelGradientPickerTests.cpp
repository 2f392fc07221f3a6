/*
 * Tests a gradient editor from its arithmetic up to its behaviour on screen. The model tests check
 * how a position on a 190-point bar becomes a stop's location, and how stops are added, dragged,
 * spread and deleted through a binding to a gradient the test keeps. The widget tests put two
 * pickers and a text field in one window of a simulated Mac, where both pickers share one colour
 * panel. A click selects a stop, the panel opens with its colour, and a colour chosen there
 * reaches the selected stop once events have settled. Stops are known by their index in the list.
 */
#include "Platform/AppKit/ColorPanel.h"
#include "Platform/AppKit/QtColor.h"
#include "Platform/PlatformBinding.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/WindowPalette.h"
#include "Vell/UI/Kit/ZelGradientPicker.h"
#include "Vell/Windowing/WindowLayer.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/DrawnColour.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>

#include <QColorDialog>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

namespace vell::test {
namespace {

using ::testing::ElementsAre;

const CGColor kOpaqueBlack{ColorSpace::sRGB, {0, 0, 0, 1}};
const CGColor kStopRed{ColorSpace::sRGB, {1, 0, 0, 1}};
const CGColor kStopBlue{ColorSpace::sRGB, {0, 0, 1, 1}};

// A gradient as the picker's caller keeps it, with every write recorded.
struct StoredGradient {
    ZelGradient value;
    std::vector<ZelGradient> written;

    // The binding's functions hold a pointer to this object, so it must stay where it is for as
    // long as a model uses it. Reading hands out a copy; writing replaces the value and records a
    // copy of it.
    ViewBinding<ZelGradient> binding() {
        return {[this] { return value; }, [this](ZelGradient next) { written.push_back(value = std::move(next)); }};
    }
    std::vector<double> locations() const {
        std::vector<double> found;
        for (const auto& stop : value.stops) found.push_back(stop.location);
        return found;
    }
};

// The stops keep the order given, and all are red, so a test that must tell one stop from another
// recolours it first.
ZelGradient stopsAt(std::initializer_list<double> locations) {
    ZelGradient gradient;
    for (const double location : locations) gradient.stops.push_back({kStopRed, location});
    return gradient;
}

// A new stop's colour is the gradient's there, taken on the main actor, which the fixture makes this thread.
class ZelGradientPickerModelTest : public test::VirtualTimeFixture {};

TEST_F(ZelGradientPickerModelTest, AClickedStopLiesWithinTheBarAndSnapsAtTheMiddle) {
    // The bar is 190 points long, so 19 gives 19 / 190 = 0.1, and positions off either end are
    // clamped. A stop 0.0249 either side of the middle, which is 4.731 points, still snaps to 0.5,
    // while one 0.0251 above it keeps its own 0.5251.
    const struct {
        double x;
        double location;
    } cases[] = {{-10, 0}, {0, 0}, {190, 1}, {230, 1}, {95, 0.5}, {95 + 0.0249 * 190, 0.5}, {95 - 0.0249 * 190, 0.5}, {95 + 0.0251 * 190, 0.5251},
                 {100, 100 / 190.0}, {19, 0.1}};
    for (const auto& [x, location] : cases) {
        EXPECT_DOUBLE_EQ(ZelGradientPickerModel::clickedLocation(x), location) << x;
    }
}

TEST_F(ZelGradientPickerModelTest, ADragSnapsAtTheMiddleOnlyWhenSlowAndWithoutCommand) {
    // 96 / 190 is about 0.505, near enough to the middle to snap. Speed is read from how far the
    // predicted end lies from the pointer: 18.75 points still counts as slow, 20 in either
    // direction as fast.
    const double nearMiddle = 96;
    const struct {
        const char* what;
        double predictedEnd;
        bool command;
        double location;
    } cases[] = {
        {"still", nearMiddle, false, 0.5},
        {"slow, at the limit", nearMiddle + 75 / 4.0, false, 0.5},
        {"fast", nearMiddle + 20, false, nearMiddle / 190},
        {"fast backwards", nearMiddle - 20, false, nearMiddle / 190},
        {"slow with Command", nearMiddle, true, nearMiddle / 190},
    };
    for (const auto& [what, predictedEnd, command, location] : cases) {
        EXPECT_DOUBLE_EQ(ZelGradientPickerModel::draggedLocation(nearMiddle, predictedEnd, command), location) << what;
    }
    EXPECT_EQ(ZelGradientPickerModel::draggedLocation(400, 400, false), 1);
}

TEST_F(ZelGradientPickerModelTest, AClickAppendsAStopOfTheGradientsColourThereOrBlackAndSelectsIt) {
    StoredGradient stored{ZelGradient::defaultGradient()};
    ZelGradientPickerModel model(stored.binding());
    // The second argument decides whether the new stop becomes the selected one; the empty
    // gradient below passes false and selects nothing.
    model.addStop(95, true);
    ASSERT_EQ(stored.value.stops.size(), 3u);
    EXPECT_EQ(stored.value.stops[2].location, 0.5) << "appended last, never sorted in";
    // A fresh default gradient gives the expected colour, as the stored one already contains the
    // new stop.
    EXPECT_EQ(stored.value.stops[2].color, *ZelGradient::defaultGradient().color(0.5));
    EXPECT_EQ(model.selection(), 2u);
    EXPECT_EQ(model.lastUpdated(), 2u);

    StoredGradient empty;
    ZelGradientPickerModel fromNothing(empty.binding());
    // An empty gradient has no colour to take at 19 / 190, so opaque black stands in.
    fromNothing.addStop(19, false);
    ASSERT_EQ(empty.value.stops.size(), 1u);
    EXPECT_EQ(empty.value.stops[0].color, kOpaqueBlack);
    EXPECT_EQ(fromNothing.selection(), std::nullopt);
}

TEST_F(ZelGradientPickerModelTest, ADragMovesOnlyItsStopAndBringsItsHandleToTheTop) {
    StoredGradient stored{stopsAt({0.2, 0.8})};
    ZelGradientPickerModel model(stored.binding());
    model.setSelection(1);
    // 57 / 190 = 0.3. The predicted end equals the position, so the drag counts as slow, but 0.3
    // is too far from the middle to snap.
    model.drag(0, 57, 57, false);
    EXPECT_THAT(stored.locations(), ElementsAre(0.3, 0.8));
    EXPECT_EQ(model.selection(), 1u) << "the selection stays";
    EXPECT_EQ(model.lastUpdated(), 0u);
    // A location on the bar is at most 1, so 2 puts the last moved handle above the others.
    EXPECT_EQ(model.stackOrder(0), 2);
    EXPECT_EQ(model.stackOrder(1), 0.8) << "the others lie by their location";
    const std::size_t writes = stored.written.size();
    model.drag(5, 10, 10, false);
    EXPECT_EQ(stored.written.size(), writes) << "a stale index is ignored";
}

TEST_F(ZelGradientPickerModelTest, SpreadingSortsStablyAndKeepsTheIndices) {
    // Each sorted stop lands on place / (count - 1), so four stops take 0, 1/3, 2/3 and 1. A
    // single stop would divide by zero there and goes to the middle instead.
    const struct {
        std::initializer_list<double> before;
        std::vector<double> after;
    } cases[] = {
        {{0.9, 0.1, 0.5}, {0, 0.5, 1}},
        {{0.3}, {0.5}},
        {{0.7, 0.2, 0.7, 0.2}, {0, 1 / 3.0, 2 / 3.0, 1}},
    };
    for (const auto& [before, after] : cases) {
        StoredGradient stored{stopsAt(before)};
        ZelGradientPickerModel model(stored.binding());
        model.setSelection(0);
        model.distributeStops();
        ASSERT_EQ(stored.locations().size(), after.size());
        for (std::size_t place = 0; place < after.size(); ++place) {
            EXPECT_DOUBLE_EQ(stored.locations()[place], after[place]);
        }
        // The selection is an index, not a stop: in the first case it named the stop at 0.9 before
        // and names the one from 0.1 afterwards.
        EXPECT_EQ(model.selection(), 0u);
    }
    StoredGradient ordered{stopsAt({0.9, 0.1, 0.5})};
    ordered.value.stops[0].color = kStopBlue;
    ZelGradientPickerModel model(ordered.binding());
    model.distributeStops();
    EXPECT_EQ(ordered.value.stops[2].color, kStopBlue) << "the stop at 0.9 moved to the end";
    StoredGradient twins{stopsAt({0.5, 0.5})};
    twins.value.stops[0].color = kStopBlue;
    ZelGradientPickerModel stable(twins.binding());
    stable.distributeStops();
    EXPECT_EQ(twins.value.stops[0].color, kStopBlue) << "equal locations keep their order";
}

TEST_F(ZelGradientPickerModelTest, DeleteRemovesTheSelectedStopButNeverTheLast) {
    StoredGradient stored{stopsAt({0.2, 0.8})};
    ZelGradientPickerModel model(stored.binding());
    std::vector<std::pair<std::optional<std::size_t>, std::optional<std::size_t>>> changes;
    model.onSelectionChange([&](auto from, auto to) { changes.emplace_back(from, to); });
    model.deleteSelectedStop();
    EXPECT_EQ(stored.value.stops.size(), 2u) << "nothing selected";
    model.toggleSelection(0);
    model.deleteSelectedStop();
    EXPECT_THAT(stored.locations(), ElementsAre(0.8));
    EXPECT_EQ(model.selection(), std::nullopt);
    // The stop at 0.8 has moved down to index 0. As the only one left it is written back after the
    // deletion, though the selection is still cleared.
    model.setSelection(0);
    model.deleteSelectedStop();
    EXPECT_THAT(stored.locations(), ElementsAre(0.8)) << "the only stop is back at once";
    EXPECT_TRUE(stored.written.back() == stopsAt({0.8}));
    EXPECT_EQ(model.selection(), std::nullopt);
    model.setSelection(4);
    model.deleteSelectedStop();
    EXPECT_THAT(stored.locations(), ElementsAre(0.8)) << "a stale selection removes nothing";
    // The first recorded change is the first toggle, so deleting with nothing selected reported no
    // change before it.
    EXPECT_EQ(changes.front(), std::pair(std::optional<std::size_t>(), std::optional<std::size_t>(0)));
    model.toggleSelection(0);
    model.toggleSelection(0);
    EXPECT_EQ(model.selection(), std::nullopt) << "a second click on the selected handle clears it";
}

// Pickers in a window of the application on the simulated MacBook, shown through the window layer with the
// shared colour panel, the application frontmost so that the person's keys reach it.
class ZelGradientPickerTest : public sim::test::SimulatedMacTest {
protected:
    ZelGradientPickerTest() {
        world.activate(vellPid());
        window.setGeometry(300, 200, 320, 120);
        auto* column = new QVBoxLayout(&window);
        column->addWidget(&first);
        column->addWidget(&second);
        column->addWidget(&field);
    }
    // The panel is shared and outlives the fixture, so it is closed for the next test. Settling in
    // the destructor's body delivers the closing while the pickers and models still exist.
    ~ZelGradientPickerTest() override { panel.close(); settleWindows(); }

    void settleWindows() {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            settle();
        }
    }
    void show() {
        window.show();
        window.activateWindow();
        first.setFocus();
        settleWindows();
    }
    void clickBar(ZelGradientPickerBar& bar, double x) {
        // The position is in the widget's own coordinates, where the bar begins 5 points in, so
        // callers add 5 to a bar position. Fractions are cut off.
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(static_cast<int>(x), 12));
        settleWindows();
    }
    void press(std::uint32_t key) {
        world.typeKey(key, {});
        settleWindows();
    }
    bool windowServerListsColorPanel() const {
        for (const sim::WindowNumber number : world.windows().frontToBack()) {
            const sim::Window* listed = world.windows().find(number);
            if (listed->owner == vellPid() && listed->title == "Colors") return true;
        }
        return false;
    }

    // Construction follows this order: the application before the widgets, the gradients before
    // the models bound to them, and the models and panel before the bars that refer to them. The
    // bars and the field come after the window so that they are destroyed before it and it never
    // deletes them as children.
    QApplication& application = offscreenApplication();
    PlatformBinding binding{platform};
    WindowLayer layer{platform, loop};
    ColorPanel& panel = ColorPanel::shared();
    StoredGradient firstGradient{stopsAt({0, 1})};
    StoredGradient secondGradient{stopsAt({0, 1})};
    ZelGradientPickerModel firstModel{firstGradient.binding()};
    ZelGradientPickerModel secondModel{secondGradient.binding()};
    QWidget window;
    ZelGradientPickerBar first{firstModel, false, platform.events(), panel};
    ZelGradientPickerBar second{secondModel, true, platform.events(), panel};
    QLineEdit field;
};

TEST_F(ZelGradientPickerTest, AClickOnTheBarAddsASelectedStopAndThePanelEditsItsColour) {
    show();
    firstGradient.value.stops[0].color = kStopBlue;
    clickBar(first, 5 + 95);
    ASSERT_EQ(firstGradient.value.stops.size(), 3u);
    EXPECT_EQ(firstGradient.value.stops[2].location, 0.5);
    EXPECT_EQ(firstModel.selection(), 2u);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(windowServerListsColorPanel()) << "the person sees the panel on the screen";
    // The expected colour goes through QColor and back because a Qt dialog holds its colour as a
    // QColor, which may round it.
    EXPECT_EQ(panel.color(), cgColorOf(qColorOf(firstGradient.value.stops[2].color))) << "the panel shows its colour";
    EXPECT_FALSE(panel.showsAlpha()) << "this picker does not offer opacity";
    panel.dialog().setCurrentColor(QColor(0, 255, 0));
    EXPECT_NE(firstGradient.value.stops[2].color, cgColorOf(QColor(0, 255, 0))) << "delivered after the action";
    settleWindows();
    EXPECT_EQ(firstGradient.value.stops[2].color, cgColorOf(QColor(0, 255, 0)));
    EXPECT_EQ(firstGradient.value.stops[0].color, kStopBlue) << "only the selected stop";
    QTest::mouseClick(&first, Qt::LeftButton, {}, first.handleCentre(2)->toPoint());
    settleWindows();
    EXPECT_EQ(firstModel.selection(), std::nullopt) << "a click on the selected handle clears it";
}

TEST_F(ZelGradientPickerTest, ASecondPickerTakesThePanelAndItsColoursFromTheFirst) {
    show();
    QTest::mouseClick(&first, Qt::LeftButton, {}, first.handleCentre(0)->toPoint());
    settleWindows();
    EXPECT_EQ(firstModel.selection(), 0u);
    int shown = 0;
    // Only true values add to the count, so the closing in between is seen in the first picker's
    // cleared selection rather than here.
    Subscription watch = panel.visibilityValues().sink([&](bool visible) { shown += visible; });
    settleWindows();
    QTest::mouseClick(&second, Qt::LeftButton, {}, second.handleCentre(1)->toPoint());
    settleWindows();
    EXPECT_EQ(shown, 2) << "closed and shown again";
    EXPECT_EQ(firstModel.selection(), std::nullopt) << "the first picker saw the panel close";
    EXPECT_EQ(secondModel.selection(), 1u);
    EXPECT_TRUE(panel.showsAlpha()) << "the second offers opacity";
    panel.dialog().setCurrentColor(QColor(0, 0, 255));
    settleWindows();
    EXPECT_EQ(secondGradient.value.stops[1].color, cgColorOf(QColor(0, 0, 255)));
    EXPECT_EQ(firstGradient.value.stops[0].color, kStopRed);

    panel.close();
    settleWindows();
    EXPECT_EQ(secondModel.selection(), std::nullopt) << "closing the panel clears the selection";
    QTest::mouseClick(&second, Qt::LeftButton, {}, second.handleCentre(0)->toPoint());
    settleWindows();
    ASSERT_EQ(secondModel.selection(), 0u);
    window.hide();
    settleWindows();
    EXPECT_EQ(secondModel.selection(), std::nullopt) << "hiding the window clears it too";
}

TEST_F(ZelGradientPickerTest, DeleteAndEscapeActOnlyOnKeysForThePickersWindowWithNoFieldTyping) {
    constexpr std::uint32_t kDeleteKey = 51;
    constexpr std::uint32_t kEscapeKey = 53;
    show();
    press(kDeleteKey);
    EXPECT_EQ(firstGradient.value.stops.size(), 2u) << "nothing selected: the key is not taken";
    field.setText("ab");
    // 40 / 190 lies well away from the stops at 0 and 1, so the click adds a third stop, selected
    // at index 2.
    clickBar(first, 5 + 40);
    ASSERT_EQ(firstModel.selection(), 2u);
    // The stop stays selected while the field in the same window has the focus, so the focus alone
    // decides who gets the key.
    field.setFocus();
    field.setCursorPosition(2);
    settleWindows();
    press(kDeleteKey);
    EXPECT_EQ(field.text(), "a") << "Backspace reaches the field being typed in";
    EXPECT_EQ(firstGradient.value.stops.size(), 3u);

    panel.dialog().activateWindow();
    settleWindows();
    press(kDeleteKey);
    EXPECT_EQ(firstGradient.value.stops.size(), 3u) << "a key for the panel's window is the panel's";

    window.activateWindow();
    first.setFocus();
    settleWindows();
    press(kDeleteKey);
    EXPECT_EQ(firstGradient.value.stops.size(), 2u) << "the picker's own key";
    EXPECT_EQ(firstModel.selection(), std::nullopt);
    EXPECT_TRUE(panel.isVisible()) << "Delete leaves the panel open";

    QTest::mouseClick(&first, Qt::LeftButton, {}, first.handleCentre(1)->toPoint());
    settleWindows();
    ASSERT_EQ(firstModel.selection(), 1u);
    // Escape must be a key for the picker's window, so that window is made active again after the
    // click on the handle.
    window.activateWindow();
    first.setFocus();
    settleWindows();
    press(kEscapeKey);
    EXPECT_EQ(firstModel.selection(), std::nullopt);
    EXPECT_FALSE(panel.isVisible()) << "Escape closes the panel";
    EXPECT_FALSE(windowServerListsColorPanel());
}

TEST_F(ZelGradientPickerTest, DraggingAHandleMovesOnlyItsStopAndAShortPressIsAClick) {
    show();
    firstModel.setSelection(1);
    settleWindows();
    const QPoint start = first.handleCentre(0)->toPoint();
    QTest::mousePress(&first, Qt::LeftButton, {}, start);
    QTest::mouseMove(&first, start + QPoint(1, 0));
    EXPECT_EQ(firstGradient.value.stops[0].location, 0) << "under the 2-point minimum";
    QTest::mouseMove(&first, QPoint(5 + 57, 12));
    QTest::mouseRelease(&first, Qt::LeftButton, {}, QPoint(5 + 57, 12));
    settleWindows();
    EXPECT_THAT(firstGradient.locations(), ElementsAre(0.3, 1));
    EXPECT_EQ(firstModel.selection(), 1u) << "a drag leaves the selection";
    EXPECT_EQ(firstModel.lastUpdated(), 0u);
}

// The selected handle's ring and the bar's border take the window's appearance at each switch: on the dark window the
// ring stayed the light accent.
TEST_F(ZelGradientPickerTest, TheSelectedHandlesRingIsTheAccentOfItsWindowsAppearance) {
    show();
    firstModel.setSelection(0);
    // Returning to light shows that the colour is chosen anew at each switch, not only at the
    // first. Each round also rules out the other appearance's accent, which a ring left from
    // before would still show.
    for (const SystemAppearance shown : {SystemAppearance::light, SystemAppearance::dark, SystemAppearance::light}) {
        const bool dark = shown == SystemAppearance::dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        window.setPalette(windowPalette(shown));
        settleWindows();
        const QImage drawn = first.grab().toImage();
        EXPECT_TRUE(drawsColour(drawn, labelColors::inAppearance(labelColors::accent, dark)));
        EXPECT_FALSE(drawsColour(drawn, labelColors::inAppearance(labelColors::accent, !dark)));
    }
}

TEST_F(ZelGradientPickerTest, ADisabledPickerIsDrawnAtHalfOpacityAndTakesNoClicks) {
    show();
    first.setEnabled(false);
    settleWindows();
    clickBar(first, 5 + 40);
    EXPECT_EQ(firstGradient.value.stops.size(), 2u);
    // The whole window is grabbed, since the picker's half opacity only shows over the window's
    // ground. The second picker has the same stops, so its pixel at the same place gives the fill
    // at full opacity.
    const QImage drawn = window.grab().toImage();
    const QColor background = drawn.pixelColor(2, 2);
    const QColor enabled = drawn.pixelColor(second.geometry().topLeft() + QPoint(60, 12));
    const QColor disabled = drawn.pixelColor(first.geometry().topLeft() + QPoint(60, 12));
    // A channel of 255 over a ground of 235 should come out near 245, within 3 for rounding.
    for (const auto channel : {&QColor::red, &QColor::green, &QColor::blue}) {
        EXPECT_NEAR((disabled.*channel)(), ((enabled.*channel)() + (background.*channel)()) / 2.0, 3)
            << "the gradient's fill over the window at half opacity";
    }
}

}  // namespace
}  // namespace vell::test
