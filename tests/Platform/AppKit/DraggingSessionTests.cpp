/*
 * Runs drags between widgets of a single window and checks the calls that the source and the
 * destination get. Each side writes what it is told into a list, so a missing or misplaced call
 * shows up against the expected order. The pointer is moved by a DragDriver or, in the last test,
 * by Qt mouse and key events through a PointerDragPresenter; either has to stand before begin(),
 * since a drag with no presenter ends at once.
 */
#include "Platform/AppKit/DraggingSession.h"
#include "Platform/AppKit/PointerDragPresenter.h"
#include "tests/Support/DragDriver.h"
#include "tests/Support/OffscreenApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <string>
#include <vector>

namespace vell::test {
namespace {

const QString kDragTestType = QStringLiteral("com.example.drag-test");

// Writes down what it is told, as "entered 5,6"; answers `offer` and takes drops when `takes`.
class RecordingDestination final : public DraggingDestination {
public:
    // The comma operator writes the call down first and then gives the answer, so a refused call
    // is recorded too.
    Qt::DropAction draggingEntered(const DraggingInfo& info) override { return note("entered", info), offer; }
    Qt::DropAction draggingUpdated(const DraggingInfo& info) override { return note("updated", info), offer; }
    void draggingExited(const DraggingInfo& info) override { note("exited", info); }
    bool performDragOperation(const DraggingInfo& info) override { return note("perform", info), takes; }
    void draggingEnded(const DraggingInfo& info) override { note("ended", info); }

    void note(const char* what, const DraggingInfo& info) {
        told.push_back(std::string(what) + " " + std::to_string(info.location.x()) + "," +
                       std::to_string(info.location.y()));
        sources.push_back(info.sourceView);
        EXPECT_EQ(info.type, kDragTestType);
    }

    Qt::DropAction offer = Qt::MoveAction;
    bool takes = true;
    std::vector<std::string> told;
    std::vector<QWidget*> sources;
};

class RecordingSource final : public QWidget, public DraggingSource {
public:
    Qt::DropActions draggingSourceOperations(bool) const override { return Qt::MoveAction; }
    void draggingSessionWillBegin(QPoint) override { told.push_back("begin"); }
    void draggingSessionEnded(QPoint, Qt::DropAction operation) override {
        told.push_back(operation == Qt::MoveAction ? "ended move" : "ended none");
    }
    std::vector<std::string> told;
    int movesSeen = 0;
    int releasesSeen = 0;

protected:
    void mouseMoveEvent(QMouseEvent*) override { ++movesSeen; }
    void mouseReleaseEvent(QMouseEvent*) override { ++releasesSeen; }
};

class DraggingSessionTest : public ::testing::Test {
protected:
    // On the screen target's corner lies at 100 + 100, 100 + 0, that is 200,100, and inner starts
    // at 10,10 within it; the places the tests expect follow from these numbers.
    DraggingSessionTest() {
        window.setGeometry(100, 100, 300, 100);
        sourceView.setParent(&window);
        sourceView.setGeometry(0, 0, 50, 50);
        target.setParent(&window);
        target.setGeometry(100, 0, 100, 50);
        inner.setParent(&target);
        inner.setGeometry(10, 10, 20, 20);
        registerDraggingDestination(target, {kDragTestType}, destination);
    }
    void begin() { beginDraggingSession({kDragTestType, {}, sourceView.rect(), {}}, sourceView, sourceView, {}); }

    QApplication& application = offscreenApplication();
    // Members go in reverse order, so the child widgets declared below leave the window before it
    // is destroyed. Were the window to go first, it would delete children that are not on the
    // heap.
    QWidget window;
    RecordingSource sourceView;
    QWidget target;
    QWidget inner;
    QWidget elsewhere{&window};
    RecordingDestination destination;
};

TEST_F(DraggingSessionTest, TheDestinationUnderThePointerIsToldOfEnteringMovingLeavingAndTheDrop) {
    DragDriver hand;
    begin();
    ASSERT_EQ(hand.begun().size(), 1u);
    EXPECT_EQ(hand.begun()[0].sourceView, &sourceView);
    EXPECT_EQ(hand.begun()[0].item.type, kDragTestType);
    hand.moveOver(elsewhere, {1, 1});
    // A point over a child counts for the registered widget around it: 2,3 in inner is 12,13 in
    // target. The next move, onto target itself, is then an update, not a new entry.
    hand.moveOver(inner, {2, 3});
    hand.moveOver(target, {40, 5});
    // The exit is told where the pointer now is, still in target's coordinates: with target at
    // 200,100 on the screen, -10200,-10100 is the screen point -10000,-10000.
    hand.moveOutside();
    hand.moveOver(target, {50, 6});
    EXPECT_EQ(hand.drop(), Qt::MoveAction);
    EXPECT_EQ(destination.told, (std::vector<std::string>{"entered 12,13", "updated 40,5", "exited -10200,-10100",
                                                           "entered 50,6", "perform 50,6", "ended 50,6"}));
    EXPECT_EQ(destination.sources.front(), &sourceView);
    EXPECT_EQ(sourceView.told, (std::vector<std::string>{"begin", "ended move"}));
    EXPECT_FALSE(hand.isDragging());
}

TEST_F(DraggingSessionTest, ARefusedDropEndsWithNoOperation) {
    struct Case {
        const char* what;
        Qt::DropAction offer;
        bool takes;
        std::vector<std::string> told;
    };
    // With no action offered, the drop is never put to the destination, which hears an exit
    // instead; with one offered, performDragOperation is called and its false makes the result
    // IgnoreAction. Both close with ended.
    for (const Case& c : {Case{"nothing offered", Qt::IgnoreAction, true, {"entered 5,5", "exited 5,5", "ended 5,5"}},
                          Case{"drop not taken", Qt::MoveAction, false, {"entered 5,5", "perform 5,5", "ended 5,5"}}}) {
        DragDriver hand;
        destination.told.clear();
        sourceView.told.clear();
        destination.offer = c.offer;
        destination.takes = c.takes;
        begin();
        hand.moveOver(target, {5, 5});
        EXPECT_EQ(hand.drop(), Qt::IgnoreAction) << c.what;
        EXPECT_EQ(destination.told, c.told) << c.what;
        EXPECT_EQ(sourceView.told.back(), "ended none") << c.what;
    }
}

TEST_F(DraggingSessionTest, ACancelOrADropOutsideOrAnotherTypeReachesNoDestination) {
    DragDriver hand;
    begin();
    hand.moveOver(target, {5, 5});
    hand.cancel();
    EXPECT_EQ(destination.told, (std::vector<std::string>{"entered 5,5", "exited 5,5", "ended 5,5"}));
    EXPECT_EQ(sourceView.told.back(), "ended none");

    destination.told.clear();
    begin();
    hand.moveOutside();
    EXPECT_EQ(hand.drop(), Qt::IgnoreAction);
    // The destination is registered for kDragTestType alone, so this drag passes over it unheard.
    // The one check below covers the outside drop before it too.
    beginDraggingSession({"other.type", {}, {}, {}}, sourceView, sourceView, {});
    hand.moveOver(target, {5, 5});
    EXPECT_EQ(hand.drop(), Qt::IgnoreAction);
    EXPECT_TRUE(destination.told.empty());

    unregisterDraggingDestination(target);
    begin();
    hand.moveOver(target, {5, 5});
    hand.drop();
    EXPECT_TRUE(destination.told.empty());
}

TEST_F(DraggingSessionTest, WithoutAPresenterADragEndsAtOnce) {
    begin();
    EXPECT_EQ(sourceView.told, (std::vector<std::string>{"begin", "ended none"}));
}

// Sends the event straight to the given widget, whatever the pointer is over, as Qt goes on
// sending to the pressed widget while a button is held.
void sendPointer(QWidget& to, QEvent::Type type, QPoint global, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(to.mapFromGlobal(global)), QPointF(global), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(&to, &event);
}

TEST_F(DraggingSessionTest, ThePointerPresenterFollowsThePointerOverTheWindowsAndKeepsItsMovesFromTheWidgets) {
    PointerDragPresenter presenter;
    DragPresenter::install(&presenter);
    window.show();
    begin();
    EXPECT_TRUE(presenter.isDragging());
    sendPointer(sourceView, QEvent::MouseMove, target.mapToGlobal(QPoint(7, 8)), Qt::LeftButton);
    sendPointer(sourceView, QEvent::MouseButtonRelease, target.mapToGlobal(QPoint(9, 8)), Qt::NoButton);
    // The release moves the drag to its own place before dropping: it came at 9,8 after a move to
    // 7,8, hence the update ahead of perform.
    EXPECT_EQ(destination.told, (std::vector<std::string>{"entered 7,8", "updated 9,8", "perform 9,8", "ended 9,8"}));
    EXPECT_EQ(sourceView.told.back(), "ended move");
    EXPECT_FALSE(presenter.isDragging());
    EXPECT_EQ(sourceView.movesSeen, 0);
    EXPECT_EQ(sourceView.releasesSeen, 1) << "the release reaches the widget after the drop";

    destination.told.clear();
    begin();
    sendPointer(sourceView, QEvent::MouseMove, target.mapToGlobal(QPoint(7, 8)), Qt::LeftButton);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape goes to the window, not the source, and still cancels; the exit carries the last
    // place the pointer had, 7,8.
    QApplication::sendEvent(&window, &escape);
    EXPECT_EQ(destination.told, (std::vector<std::string>{"entered 7,8", "exited 7,8", "ended 7,8"}));
    EXPECT_EQ(sourceView.told.back(), "ended none");
    // The presenter is a local of this test, so it is taken out before it is destroyed and no
    // later drag is handed to it.
    DragPresenter::install(nullptr);
}

}  // namespace
}  // namespace vell::test
