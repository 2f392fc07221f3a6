/*
 * Checks, on a simulated Mac, the layer that gives this process's Qt windows their counterparts in
 * the window server and brings the person's clicks and keys back to them. A test changes a widget,
 * lets settleWindows run Qt's events and the loop, and reads the server's side through listed, or
 * it acts through world and reads the widget. Changes to a window go over at the end of a turn.
 * Images are also held to one a frame interval, so a test that expects a later image may have to
 * advance virtual time first.
 */
#include "Platform/AppKit/Alert.h"
#include "Simulator/Model/WorldNotification.h"
#include "Vell/Windowing/WidgetPixels.h"
#include "Vell/Windowing/WidgetWindowTraits.h"
#include "tests/Vell/Windowing/WindowLayerFixture.h"

#include <gmock/gmock.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace vell::test {
namespace {

using namespace std::chrono_literals;

// Stripes ten points high, each in a colour of its own.
class Stripes : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The hue is the stripe's top, so neighbouring stripes differ and pixels moved by a wrong
        // distance show up. The remainder keeps it within the 0 to 359 that fromHsv takes: a
        // stripe at 360 has hue 0.
        for (int top = 0; top < height(); top += 10) painter.fillRect(0, top, width(), 10, QColor::fromHsv(top % 360, 200, 230));
    }
};

TEST_F(WindowLayerTest, AShownWindowIsAWindowOfTheWindowServerAtItsFrameUntilItHidesOrGoes) {
    showColour();
    const sim::Window* shown = listed("Colour");
    ASSERT_NE(shown, nullptr);
    // The number is what tells a window that was changed from one ordered in anew, so it is kept
    // for the comparison after the move.
    const sim::WindowNumber number = shown->number;
    EXPECT_EQ(shown->bounds, boundsOf(colour));
    EXPECT_EQ(shown->level, windowLevels::normal);
    EXPECT_TRUE(shown->onScreen);
    EXPECT_EQ(layer.windowNumbered(number), &colour);

    colour.move(350, 260);
    colour.resize(140, 90);
    settleWindows();
    ASSERT_NE(listed("Colour"), nullptr);
    EXPECT_EQ(listed("Colour")->number, number) << "moved, not ordered in anew";
    EXPECT_EQ(listed("Colour")->bounds, boundsOf(colour));

    colour.hide();
    settleWindows();
    EXPECT_EQ(listed("Colour"), nullptr);
    EXPECT_EQ(layer.windowNumbered(number), nullptr);

    // On the heap, so that it can be destroyed while it still shows, without a hide before it.
    auto passing = std::make_unique<ColourWidget>(Qt::blue);
    passing->setWindowTitle("Passing");
    passing->show();
    settleWindows();
    ASSERT_NE(listed("Passing"), nullptr);
    passing.reset();
    settleWindows();
    EXPECT_EQ(listed("Passing"), nullptr) << "gone with its widget";
}

TEST_F(WindowLayerTest, WhatAWindowDoesWithinOneTurnReachesTheWindowServerAtTheTurnsEnd) {
    // Done by hand because showColour settles the windows, which would end the turn this test
    // wants to look into.
    colour.setGeometry(300, 200, 120, 80);
    colour.show();
    EXPECT_EQ(listed("Colour"), nullptr) << "not before the turn ends";
    colour.close();
    settleWindows();
    EXPECT_EQ(listed("Colour"), nullptr) << "shown and closed within one turn: never ordered in";

    showColour();
    ASSERT_NE(listed("Colour"), nullptr);
    const sim::WindowNumber number = listed("Colour")->number;
    const Rect before = listed("Colour")->bounds;
    // Hidden, moved and shown with no events run in between. The server must see neither the hide
    // nor a new window, just the new place once the turn has ended.
    colour.hide();
    colour.move(340, 240);
    colour.show();
    ASSERT_NE(listed("Colour"), nullptr) << "not ordered out before the turn ends";
    EXPECT_EQ(listed("Colour")->bounds, before);
    settleWindows();
    ASSERT_NE(listed("Colour"), nullptr);
    EXPECT_EQ(listed("Colour")->number, number) << "hidden and shown again within one turn: kept";
    EXPECT_EQ(listed("Colour")->bounds, boundsOf(colour)) << "where it was at the turn's end";
}

TEST_F(WindowLayerTest, WhatTheWindowPaintsBecomesItsImageAtItsDisplaysScale) {
    showColour();
    const sim::Window* shown = listed("Colour");
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->image, nullptr);
    // 120 by 80 points at scale 2 make 240 by 160 pixels, so (239, 159) below is the last of them.
    EXPECT_EQ(shown->image->width, 240);
    EXPECT_EQ(shown->image->height, 160);
    EXPECT_EQ(shown->image->scale, 2);
    EXPECT_EQ(colourAt(*shown->image, 0, 0), (Colour{255, 0, 0, 255}));
    EXPECT_EQ(colourAt(*shown->image, 239, 159), (Colour{255, 0, 0, 255}));

    // The simulated display's description with its scale changed to 1, so that a window moved
    // there needs an image of another size.
    const sim::DisplayID plain = world.attachDisplay([] {
        sim::DisplayDescription description = plainDisplay();
        description.backingScale = 1;
        return description;
    }());
    settleWindows();
    const Rect beside = world.display(plain)->frame;
    // A hundred points in from the display's left edge, which puts the whole window on it.
    colour.move(static_cast<int>(beside.minX()) + 100, 100);
    settleWindows();
    // The new image may be held back until a frame interval after the last one.
    time.advance(LayerWindow::kFrameInterval);
    ASSERT_NE(listed("Colour")->image, nullptr);
    EXPECT_EQ(listed("Colour")->image->scale, 1) << "drawn again at the scale of the display it moved to";
    EXPECT_EQ(listed("Colour")->image->width, 120);
}

TEST_F(WindowLayerTest, AnImageGoesOnlyWhenThePixelsChangedAndAtMostOnceAFrameInterval) {
    showColour();
    // Hands out the shared pointer itself. The same pointer means that no new image went, and
    // holding the old one keeps its address from being used again for a new image.
    const auto image = [&] { return listed("Colour")->image; };
    const auto first = image();
    ASSERT_NE(first, nullptr);

    colour.update();
    settleWindows();
    EXPECT_EQ(image(), first) << "painted again alike";

    time.advance(5ms);
    colour.setColour(Qt::green);
    settleWindows();
    EXPECT_EQ(image(), first) << "within the frame interval of the last image";
    // With the 5 ms already passed, this comes to one nanosecond short of the interval; the next
    // step completes it.
    time.advance(LayerWindow::kFrameInterval - 5ms - 1ns);
    EXPECT_EQ(image(), first);
    time.advance(1ns);
    ASSERT_NE(image(), first) << "a frame interval after the last image";
    EXPECT_EQ(colourAt(*image(), 10, 10), (Colour{0, 255, 0, 255}));

    // Lets a whole interval go by with nothing to send, so that the next change has no reason to
    // wait.
    time.advance(LayerWindow::kFrameInterval);
    const auto second = image();
    colour.setColour(Qt::blue);
    settleWindows();
    EXPECT_NE(image(), second) << "at once when the last image is a frame interval old";
}

TEST_F(WindowLayerTest, AChangeWithinTheWindowGoesAsItsRectangleAndTheRestOfTheImageStaysAsItWas) {
    // Destroyed at the end of the test, before the fixture's window that becomes its parent, so
    // the parent does not try to delete a widget on the stack.
    ColourWidget corner(Qt::blue);
    corner.setParent(&colour);
    corner.setGeometry(10, 20, 30, 10);
    showColour();
    ASSERT_NE(listed("Colour")->image, nullptr);
    // A weak pointer, because a shared one would keep the image alive by itself and the check for
    // expiry below would prove nothing.
    const std::weak_ptr<const sim::ItemImage> shown = listed("Colour")->image;

    corner.setColour(Qt::green);
    settleWindows();
    time.advance(LayerWindow::kFrameInterval);
    const sim::Window* window = listed("Colour");
    ASSERT_NE(window->image, nullptr);
    EXPECT_FALSE(shown.expired()) << "the image the window server had, changed where the window changed";
    // The corner at (10, 20), 30 by 10 points, covers pixels 20 to 79 across and 40 to 59 down at
    // scale 2. (20, 40) and (79, 59) are its first and last pixels; (19, 40) and (80, 60) lie just
    // outside and must still be red.
    EXPECT_EQ(colourAt(*window->image, 20, 40), (Colour{0, 255, 0, 255}));
    EXPECT_EQ(colourAt(*window->image, 79, 59), (Colour{0, 255, 0, 255}));
    EXPECT_EQ(colourAt(*window->image, 19, 40), (Colour{255, 0, 0, 255}));
    EXPECT_EQ(colourAt(*window->image, 80, 60), (Colour{255, 0, 0, 255}));
    EXPECT_EQ(colourAt(*window->image, 239, 159), (Colour{255, 0, 0, 255}));

    colour.resize(130, 80);
    settleWindows();
    time.advance(LayerWindow::kFrameInterval);
    ASSERT_NE(listed("Colour")->image, nullptr);
    EXPECT_EQ(listed("Colour")->image->width, 260) << "a resized window's image goes whole";
    // Column 259 is the last of the 130 * 2 = 260, in the strip that the resizing added.
    EXPECT_EQ(colourAt(*listed("Colour")->image, 259, 0), (Colour{255, 0, 0, 255}));
}

TEST_F(WindowLayerTest, AfterAScrollAndAChildHiddenTheImageIsWhatTheWholeWindowShows) {
    QScrollArea scrolled;
    scrolled.setWindowTitle("Scrolled");
    auto* stripes = new Stripes;
    stripes->setFixedSize(100, 400);
    // Opaque, so that Qt may scroll it by moving its pixels rather than painting them again.
    stripes->setAttribute(Qt::WA_OpaquePaintEvent);
    // The scroll area takes ownership of the stripes, and they own the badge, so neither is
    // deleted here.
    scrolled.setWidget(stripes);
    auto* badge = new ColourWidget(Qt::blue);
    badge->setParent(stripes);
    badge->setGeometry(10, 15, 20, 20);
    scrolled.setGeometry(300, 200, 120, 80);
    scrolled.show();
    settleWindows();
    // Draws the window afresh at scale 2, which gives the picture to expect however the shown one
    // was pieced together.
    const auto wholeDrawing = [&] { return drawnPixels(scrolled, 2, scrolled.rect()).rgba; };
    const auto shown = [&] { return listed("Scrolled")->image->rgba; };
    ASSERT_NE(listed("Scrolled")->image, nullptr);
    ASSERT_EQ(shown(), wholeDrawing());

    // The order matters. The badge covers rows 15 to 34, so scrolling to 37 takes it out of view
    // above, and it is hidden while unseen. Scrolling back to 5 brings its place into view at rows
    // 10 to 29, where a badge left over from old pixels would show.
    const std::function<void()> changes[] = {
        [&] { scrolled.verticalScrollBar()->setValue(37); },
        [&] { badge->hide(); },
        [&] { scrolled.verticalScrollBar()->setValue(5); },
    };
    for (const auto& change : changes) {
        change();
        // Lets Qt paint the change first; the time that then passes releases an image held back by
        // the frame interval.
        settleWindows();
        time.advance(LayerWindow::kFrameInterval);
        settleWindows();
        EXPECT_EQ(shown(), wholeDrawing());
    }
}

TEST_F(WindowLayerTest, AWindowTheWindowServerHasLostIsForgottenAndOrderedInAnewWhenItMoves) {
    showColour();
    const sim::WindowNumber lost = listed("Colour")->number;
    // The server drops the window without the widget hiding, so the repaint that follows is for a
    // window that is no longer there. Only the move brings one back, under a new number.
    world.closeWindow(lost);
    colour.setColour(Qt::green);
    settleWindows();
    EXPECT_EQ(listed("Colour"), nullptr) << "its image went nowhere";

    colour.move(320, 220);
    settleWindows();
    ASSERT_NE(listed("Colour"), nullptr);
    EXPECT_NE(listed("Colour")->number, lost);
    EXPECT_EQ(listed("Colour")->bounds, boundsOf(colour));
}

// The blur a material asks for behind its window, as the window shows: what the window server keeps of it changes at
// the turn's end, and the window stays the one it was.
TEST_F(WindowLayerTest, AShownWindowTakesTheBlurBehindItAtTheTurnsEndAsTheSameWindowWithItsShadow) {
    showColour();
    const sim::WindowNumber number = listed("Colour")->number;
    EXPECT_TRUE(listed("Colour")->hasShadow);
    EXPECT_EQ(listed("Colour")->backgroundBlurRadius, 0);

    setWindowBackgroundBlurRadius(colour, 24);
    EXPECT_EQ(listed("Colour")->backgroundBlurRadius, 0) << "not before the turn ends";
    settleWindows();
    ASSERT_NE(listed("Colour"), nullptr);
    EXPECT_EQ(listed("Colour")->number, number);
    EXPECT_EQ(listed("Colour")->backgroundBlurRadius, 24);
}

TEST_F(WindowLayerTest, AMenuAToolTipAndAPanelStandAtTheirLevelsAndTakeTheMouseAsTheirKindsDo) {
    QMenu menu;
    menu.setWindowTitle("Menu");
    menu.addAction("One");
    menu.popup(QPoint(200, 100));
    ColourWidget panel(Qt::gray);
    panel.setWindowTitle("Panel");
    // Refusing the focus keeps the panel from activating but not from taking the mouse, and both
    // are checked below.
    panel.setWindowFlags(Qt::Tool | Qt::WindowDoesNotAcceptFocus);
    // Raises the panel above the level its flags would give it.
    setWindowLevel(panel, windowLevels::status);
    panel.show();
    settleWindows();
    ASSERT_NE(listed("Menu"), nullptr);
    EXPECT_EQ(listed("Menu")->level, windowLevels::popUpMenu);
    EXPECT_TRUE(listed("Menu")->preventsActivation);
    ASSERT_NE(listed("Panel"), nullptr);
    EXPECT_EQ(listed("Panel")->level, windowLevels::status);
    EXPECT_TRUE(listed("Panel")->preventsActivation);
    EXPECT_FALSE(listed("Panel")->ignoresMouseEvents);
    menu.hide();
}

TEST_F(WindowLayerTest, AMenuClosesAtAPressElsewhereAndWatchesThePersonOnlyWhileItIsUp) {
    // Counts the global monitors this process has, which is how the menu learns of presses that go
    // to other applications.
    const auto watching = [&] {
        const auto taps = world.taps();
        return std::count_if(taps.begin(), taps.end(), [&](const sim::World::TapDescription& tap) {
            return tap.owner == vellPid() && tap.state.request.location.kind == sim::TapLocation::Kind::globalMonitor;
        });
    };
    // Covers x from 600 to 1000 and y from 300 to 600, so the press at (700, 400) lands on another
    // application's window.
    world.openWindow(launch("com.apple.finder"), "Recents", makeRect(600, 300, 400, 300));
    QMenu menu;
    menu.setWindowTitle("Menu");
    menu.addAction("One");
    int chosen = 0;
    QObject::connect(&menu, &QMenu::triggered, [&] { ++chosen; });
    const auto popUp = [&] {
        menu.popup(QPoint(200, 100));
        settleWindows();
        // An assertion that fails inside a lambda leaves the lambda and not the test.
        ASSERT_TRUE(menu.isVisible());
        EXPECT_EQ(watching(), 1);
    };

    popUp();
    world.click({700, 400}, MouseButton::left, 1, {});
    settleWindows();
    EXPECT_FALSE(menu.isVisible()) << "a press on another application's window";
    EXPECT_EQ(watching(), 0);

    popUp();
    // The middle of a menu with one entry falls on that entry.
    click(menu);
    EXPECT_EQ(chosen, 1) << "a press in the menu chooses";
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(watching(), 0);
}

// A menu that a click opens shows modally, its loop running inside that click's delivery, as a pop-up button's does;
// the person's later clicks and keys still reach the application's windows, the menu's own among them.
TEST_F(WindowLayerTest, AMenuThatAClickOrAKeyOpensModallyTakesThePersonsNextClicksAndKeys) {
    QWidget window;
    window.setWindowTitle("Picker");
    auto* button = new QPushButton("Choose", &window);
    (new QVBoxLayout(&window))->addWidget(button);
    window.setGeometry(200, 150, 200, 80);
    window.show();
    settleWindows();
    QMenu menu;
    menu.addAction("One");
    QAction* second = menu.addAction("Two");
    // What the person does once the menu shows; a menu still up after it is closed, so that the run goes on.
    std::function<void()> answer;
    QAction* chosen = nullptr;
    QObject::connect(button, &QPushButton::clicked, [&] {
        // Queued before exec starts and therefore run by the menu's own loop, since exec does not
        // return until the menu has closed.
        QTimer::singleShot(0, &menu, [&] {
            settleWindows();
            answer();
            if (menu.isVisible()) menu.close();
        });
        // Gives the chosen action, or null when the menu closes without a choice, as it does when
        // the timer has to close it.
        chosen = menu.exec(button->mapToGlobal(QPoint(0, button->height())));
    });

    answer = [&] {
        const QPoint entry = menu.mapToGlobal(menu.actionGeometry(second).center());
        world.click({static_cast<double>(entry.x()), static_cast<double>(entry.y())}, MouseButton::left, 1, {});
        settleWindows();
    };
    // Returns only once the menu is gone: opening, answer and closing all happen while this click
    // is being delivered.
    click(*button);
    EXPECT_EQ(chosen, second) << "a click on the menu's second entry";

    // Cleared so that the first round's choice cannot pass for the second's.
    chosen = nullptr;
    answer = [&] {
        // The first Down goes to "One", the second to "Two", and Return chooses it.
        for (const std::uint32_t key : {125u, 125u, 36u}) world.typeKey(key, {});  // Down, Down, Return
        settleWindows();
    };
    // The Space below presses whichever widget has the focus, so the button must have it first.
    button->setFocus();
    world.typeKey(49, {});  // Space
    settleWindows();
    EXPECT_EQ(chosen, second) << "the keys Down, Down and Return";
}

TEST_F(WindowLayerTest, ThePersonsClicksReachTheWidgetUnderThemAndActivateTheApplication) {
    QWidget window;
    window.setWindowTitle("Buttons");
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QPushButton("First", &window);
    auto* second = new QPushButton("Second", &window);
    layout->addWidget(first);
    layout->addWidget(second);
    int firstClicks = 0;
    int secondClicks = 0;
    QObject::connect(first, &QPushButton::clicked, [&] { ++firstClicks; });
    QObject::connect(second, &QPushButton::clicked, [&] { ++secondClicks; });
    window.setGeometry(200, 150, 200, 120);
    window.show();
    settleWindows();
    ASSERT_NE(listed("Buttons"), nullptr);
    // Makes sure that the activation checked after the click is the click's doing.
    ASSERT_NE(world.frontmost(), vellPid());

    click(*second);
    EXPECT_EQ(secondClicks, 1);
    EXPECT_EQ(firstClicks, 0);
    EXPECT_EQ(world.frontmost(), vellPid()) << "a click on a regular window activates the application";

    // Placed at the status level and over the first button, so it stays in front of the ordinary
    // window even though this application was just activated.
    world.openWindow(launch("com.apple.finder"), "Recents", makeRect(0, 0, 1512, 982), {.level = windowLevels::status});
    click(*first);
    EXPECT_EQ(firstClicks, 0) << "another application's window in front takes the click";
}

// The person drags from a point of a window to another, as a drag of a panel's background or of a button in it.
TEST_F(WindowLayerTest, APanelMovableByItsBackgroundFollowsADragFromWhereNoWidgetTakesThePress) {
    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    panel.setWindowTitle("Panel");
    auto* button = new QPushButton("Button", &panel);
    // Covers x from 10 to 69 and y from 10 to 39 in the panel, so a press at (40, 25) is the
    // button's and one at (150, 70) is the background's.
    button->setGeometry(10, 10, 60, 30);
    panel.setGeometry(300, 200, 200, 100);
    const struct {
        const char* name;
        bool movable;
        QPoint from;  // in the panel
        QPoint expectedPosition;
    } cases[] = {
        {"its background, not movable", false, {150, 70}, {300, 200}},
        {"its background, movable", true, {150, 70}, {340, 230}},
        {"its button, movable", true, {40, 25}, {300, 200}},
    };
    // The case that is not movable comes first, because the setting is made on the shared panel
    // and is not taken back between cases.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        if (testCase.movable) setMovableByWindowBackground(panel);
        panel.move(300, 200);
        panel.show();
        settleWindows();
        const QPoint from = panel.mapToGlobal(testCase.from);
        // Goes 40 to the right and 30 down, so a panel that follows ends at (300 + 40, 200 + 30) =
        // (340, 230).
        world.dragPointer({static_cast<double>(from.x()), static_cast<double>(from.y())},
                          {from.x() + 40.0, from.y() + 30.0}, 10, {});
        // The hand's press, ten drags and release, a moment apart.
        for (int moment = 0; moment < 12; ++moment) {
            time.advance(sim::World::kHandMoment);
            settleWindows();
        }
        EXPECT_EQ(panel.pos(), testCase.expectedPosition);
        EXPECT_EQ(listed("Panel")->bounds, boundsOf(panel)) << "the window server has it where it went";
        panel.hide();
        settleWindows();
    }
}

// An overlay coming up while the person holds a switch down, as the application's start-up may bring it at any time.
// The active window is never told it resigned: a panel that closes when it resigns (the search panel) stays open.
TEST_F(WindowLayerTest, AWindowShownWithoutActivatingTakesNeitherTheActivationNorThePressOfTheActiveWindow) {
    QWidget window;
    window.setWindowTitle("Editor");
    auto* toggle = new QCheckBox("Dynamic", &window);
    (new QVBoxLayout(&window))->addWidget(toggle);
    window.setGeometry(200, 150, 200, 120);
    window.show();
    window.activateWindow();
    settleWindows();
    ASSERT_EQ(QApplication::activeWindow(), &window);
    // Installed once the window is active, so whatever it counts comes from the overlay or the
    // click.
    const EventCounter resignings(window, QEvent::WindowDeactivate);

    // On its box, at its left end.
    const QPoint box = toggle->mapToGlobal(QPoint(5, toggle->height() / 2));
    const Point at{static_cast<double>(box.x()), static_cast<double>(box.y())};
    // Press and release are posted separately so that the overlay can come up between them.
    world.post(Event::mouse(EventType::leftMouseDown, at, MouseButton::left), sim::TapLocation::hid(), sim::InputOrigin::user);
    settleWindows();
    ASSERT_TRUE(toggle->isDown());

    QWidget overlay(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    overlay.setAttribute(Qt::WA_ShowWithoutActivating);
    overlay.setWindowTitle("Overlay");
    // Forty points high along the top edge, so it does not cover the check box, whose window
    // starts at 150.
    overlay.setGeometry(0, 0, 1512, 40);
    overlay.show();
    settleWindows();
    ASSERT_NE(listed("Overlay"), nullptr);
    EXPECT_TRUE(toggle->isDown());
    EXPECT_EQ(resignings.count(), 0);

    world.post(Event::mouse(EventType::leftMouseUp, at, MouseButton::left), sim::TapLocation::hid(), sim::InputOrigin::user);
    settleWindows();
    // A check box toggles at the release only if it is still held down, so this fails if the
    // overlay interrupted the press.
    EXPECT_TRUE(toggle->isChecked()) << "the click the person began before the overlay came";
    EXPECT_EQ(QApplication::activeWindow(), &window);
    EXPECT_TRUE(toggle->hasFocus());
}

TEST_F(WindowLayerTest, KeysAndTypedTextReachTheFocusWidgetOfTheKeyWindow) {
    QWidget window;
    window.setWindowTitle("Field");
    auto* field = new QLineEdit(&window);
    (new QVBoxLayout(&window))->addWidget(field);
    window.setGeometry(200, 150, 240, 60);
    window.show();
    settleWindows();
    // Activates the application and gives the field the focus, as the two assertions confirm
    // before anything is typed.
    click(*field);
    ASSERT_EQ(world.frontmost(), vellPid());
    ASSERT_TRUE(field->hasFocus());

    world.typeText("Hi there");
    settleWindows();
    EXPECT_EQ(field->text(), "Hi there");
    world.typeKey(51, {});  // Delete
    // The Delete before this leaves "Hi ther"; key code 0 with Shift then types a capital A.
    world.typeKey(0, EventFlags::shift);
    settleWindows();
    EXPECT_EQ(field->text(), "Hi therA");
}

TEST_F(WindowLayerTest, ATitleChangeReachesTheWindowServer) {
    showColour();
    const sim::WindowNumber number = listed("Colour")->number;
    colour.setWindowTitle("Renamed");
    settleWindows();
    ASSERT_NE(listed("Renamed"), nullptr);
    EXPECT_EQ(listed("Renamed")->number, number);
    // Renamed while hidden, when there is no server window to be told; the title has to be read
    // when the window is ordered in.
    colour.hide();
    colour.setWindowTitle("Colour");
    settleWindows();
    colour.show();
    settleWindows();
    EXPECT_NE(listed("Colour"), nullptr) << "ordered in anew under the title it has then";
}

TEST_F(WindowLayerTest, AWidgetThePointerLeavesIsToldSoItsHoverEnds) {
    QWidget window;
    window.setWindowTitle("Hover");
    auto* button = new QPushButton("Button", &window);
    (new QVBoxLayout(&window))->addWidget(button);
    window.setGeometry(200, 150, 200, 80);
    window.show();
    settleWindows();
    // Watches from before the pointer arrives, so the count of one below covers the whole visit.
    const EventCounter leaves(*button, QEvent::Leave);
    const QPoint middle = button->mapToGlobal(button->rect().center());

    world.moveMouse({static_cast<double>(middle.x()), static_cast<double>(middle.y())});
    settleWindows();
    ASSERT_TRUE(button->underMouse());
    // Far outside the window, which ends at x = 400 and y = 230.
    world.moveMouse({900, 700});
    settleWindows();
    EXPECT_FALSE(button->underMouse());
    EXPECT_EQ(leaves.count(), 1);
}

TEST_F(WindowLayerTest, TheKeyWindowIsTheOneClickedOrActivatedAndANonActivatingPanelTakesKeysBehindTheFrontApplication) {
    const sim::Pid finder = launch("com.apple.finder");
    // Puts another application in front, so that the panel can be seen to take the keys without
    // taking that place.
    world.activate(finder);
    QWidget panel;
    panel.setWindowTitle("Search");
    panel.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    panel.setAttribute(Qt::WA_ShowWithoutActivating);
    auto* field = new QLineEdit(&panel);
    (new QVBoxLayout(&panel))->addWidget(field);
    panel.setGeometry(200, 150, 240, 60);
    panel.show();
    settleWindows();
    ASSERT_NE(listed("Search"), nullptr);
    EXPECT_NE(world.keyWindow(), listed("Search")->number) << "shown without activating";

    click(*field);
    EXPECT_EQ(world.keyWindow(), listed("Search")->number);
    // The key window and the front application belong to different processes here, and the text
    // typed next follows the key window.
    EXPECT_EQ(world.frontmost(), finder) << "a non-activating panel";
    world.typeText("find");
    settleWindows();
    EXPECT_EQ(field->text(), "find");

    // Covers x from 800 to 1100 and y from 500 to 700, clear of the panel, so the click at (900,
    // 600) gives the keys to this window.
    world.openWindow(finder, "Recents", makeRect(800, 500, 300, 200));
    world.click({900, 600}, MouseButton::left, 1, {});
    world.typeText("x");
    settleWindows();
    EXPECT_EQ(field->text(), "find") << "the keys go to the application whose window was pressed";

    // Has no attribute against activating, so being shown is enough to make it the key window,
    // with no click.
    showColour("Activated");
    ASSERT_NE(listed("Activated"), nullptr);
    EXPECT_EQ(world.keyWindow(), listed("Activated")->number) << "activated as it was shown";
}

// An alert run modally to the application, shown over a floating panel that has the keys (an editor's popover),
// stands in front of it and takes the keys from the moment it is on screen, before Qt has activated it: the window
// server still names the panel for a Return typed then.
TEST_F(WindowLayerTest, AnAlertModalToTheApplicationStandsInFrontOfAFloatingPanelAndTakesTheKeysOnceShown) {
    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    panel.setWindowTitle("Editor");
    auto* field = new QLineEdit(&panel);
    (new QVBoxLayout(&panel))->addWidget(field);
    panel.setGeometry(200, 150, 400, 300);
    panel.show();
    settleWindows();
    click(*field);
    ASSERT_EQ(world.keyWindow(), listed("Editor")->number);

    Alert alert;
    alert.messageText = "It stays";
    alert.addButton("OK");
    // Stays empty until the alert is answered, so a Return that did not reach it fails the
    // comparison below.
    std::optional<ModalResponse> answer;
    alert.beginModal([&](ModalResponse response) { answer = response; });
    // Runs the loop without Qt's events, which settleWindows would also process; Qt therefore has
    // not activated the alert when the key is typed.
    settle();
    const sim::Window* shown = listed("");
    ASSERT_NE(shown, nullptr) << "on screen";
    EXPECT_EQ(shown->level, windowLevels::modalPanel);
    EXPECT_GT(shown->level, listed("Editor")->level) << "in front of the panel";
    ASSERT_EQ(world.keyWindow(), listed("Editor")->number) << "not yet activated";

    world.typeKey(36, {});  // Return
    settle();  // delivered before Qt's activation
    settleWindows();
    EXPECT_EQ(answer, kAlertFirstButtonReturn);
    EXPECT_EQ(listed(""), nullptr) << "answered, it goes";
    EXPECT_EQ(field->text(), "");
}

TEST_F(WindowLayerTest, AMenuClosesAtAPressOnTheApplicationsOwnStatusItemWhichDoesNothingElse) {
    const sim::StatusItemID item = world.createStatusItem(vellPid(), {.autosaveName = "Control", .title = "V"});
    // The item's window is found through the status item, and its frame is copied for the two
    // presses to aim at.
    const Rect itemBounds = world.windows().find(world.statusItem(item)->window)->bounds;
    int presses = 0;
    // Counts the presses that the server reports as the item's, which must leave out the one that
    // just closed a menu.
    const auto observer = world.observe([&](const sim::WorldNotification& notification) {
        presses += notification.name == sim::notifications::statusItemPressed;
    });
    const auto pressItem = [&] {
        world.click({itemBounds.midX(), itemBounds.midY()}, MouseButton::left, 1, {});
        settleWindows();
    };
    QMenu menu;
    menu.setWindowTitle("Menu");
    menu.addAction("One");
    menu.popup(QPoint(200, 100));
    settleWindows();
    ASSERT_TRUE(menu.isVisible());

    pressItem();
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(presses, 0) << "the press that closed the menu";
    // The same press at the same place, now with no menu to close, so the item gets it.
    pressItem();
    EXPECT_EQ(presses, 1) << "with no menu up";
    // The observer refers to a local of this test, while world belongs to the fixture and lives on
    // after it.
    world.unobserve(observer);
}

TEST_F(WindowLayerTest, QtsScreensFollowTheDisplaysAsTheyAreAttachedAndDetached) {
    // Looks for a Qt screen with exactly these bounds, so a screen at the right place but of
    // another size does not count.
    const auto qtScreenAt = [](const Rect& bounds) {
        const QList<QScreen*> screens = QGuiApplication::screens();
        return std::any_of(screens.begin(), screens.end(), [&](const QScreen* screen) {
            const QRect geometry = screen->geometry();
            return makeRect(geometry.x(), geometry.y(), geometry.width(), geometry.height()) == bounds;
        });
    };
    const sim::DisplayID studio = world.attachDisplay(plainDisplay());
    settleWindows();
    // Copied, because the bounds are still needed after the display is detached.
    const Rect studioBounds = world.display(studio)->frame;
    EXPECT_TRUE(qtScreenAt(studioBounds));
    EXPECT_TRUE(qtScreenAt(world.display(builtIn)->frame));

    world.detachDisplay(studio);
    settleWindows();
    EXPECT_FALSE(qtScreenAt(studioBounds));
    // The built-in display is checked after both changes, since following one display must not
    // lose another.
    EXPECT_TRUE(qtScreenAt(world.display(builtIn)->frame));
}

}  // namespace
}  // namespace vell::test
