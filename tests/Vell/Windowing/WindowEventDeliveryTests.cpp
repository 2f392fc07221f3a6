/*
 * Checks how a window server's event turns into the Qt event that a widget receives. Small
 * builders make mouse, wheel and key events, deliverToWindow hands each to a shown window, and the
 * window's handlers copy what they were told into one record that is compared whole with the
 * expected one. The rows of the main table share one window, so they run in order and the record
 * is cleared before each.
 */
#include "Vell/Windowing/WindowEventDelivery.h"
#include "tests/Support/OffscreenApplication.h"

#include <gmock/gmock.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <optional>
#include <string>

namespace vell::test {
namespace {

// What a widget was told of the last event that reached it.
struct Received {
    // The defaults stand for whatever a kind of event does not carry: a key event leaves the
    // positions at zero, a mouse event leaves the key at 0.
    QEvent::Type type = QEvent::None;
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
    QPointF position;
    QPointF globalPosition;
    QPoint angle;
    int key = 0;
    QString text;
    // Compares field by field, so a row also checks the fields it does not name.
    bool operator==(const Received&) const = default;
};

void PrintTo(const Received& received, std::ostream* out) {
    *out << "type " << received.type << " button " << received.button << " buttons " << received.buttons.toInt()
         << " modifiers " << received.modifiers.toInt() << " at " << received.position.x() << "," << received.position.y()
         << " global " << received.globalPosition.x() << "," << received.globalPosition.y() << " angle "
         << received.angle.x() << "," << received.angle.y() << " key " << received.key << " text "
         << received.text.toStdString();
}

// Keeps the latest event that reached one of its handlers. The handlers do not call the base
// class, so a recorded event sets off none of QWidget's own behaviour.
class RecordingWidget : public QWidget {
public:
    RecordingWidget() {
        // Lets the widget take the keyboard focus that the fixture gives it.
        setFocusPolicy(Qt::StrongFocus);
        // Qt passes on a move with no button down only to a widget that tracks the mouse; the
        // table's plain move is one.
        setMouseTracking(true);
    }
    // Empty until an event arrives, which tells "nothing came" apart from a record full of
    // defaults.
    std::optional<Received> last;

protected:
    void mousePressEvent(QMouseEvent* event) override { recordMouse(*event); }
    void mouseReleaseEvent(QMouseEvent* event) override { recordMouse(*event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { recordMouse(*event); }
    void mouseMoveEvent(QMouseEvent* event) override { recordMouse(*event); }
    // A wheel event has no button of its own, so that field keeps its default; the buttons held
    // during the turn are recorded.
    void wheelEvent(QWheelEvent* event) override {
        last = Received{.type = event->type(), .buttons = event->buttons(), .modifiers = event->modifiers(),
                        .position = event->position(), .globalPosition = event->globalPosition(),
                        .angle = event->angleDelta()};
    }
    void keyPressEvent(QKeyEvent* event) override { recordKey(*event); }
    void keyReleaseEvent(QKeyEvent* event) override { recordKey(*event); }

private:
    void recordMouse(const QMouseEvent& event) {
        last = Received{.type = event.type(), .button = event.button(), .buttons = event.buttons(),
                        .modifiers = event.modifiers(), .position = event.position(), .globalPosition = event.globalPosition()};
    }
    void recordKey(const QKeyEvent& event) {
        last = Received{.type = event.type(), .modifiers = event.modifiers(), .key = event.key(), .text = event.text()};
    }
};

// The point given here is the global one. The place within the window is handed over separately at
// delivery.
Event mouse(EventType type, std::int64_t clickState = 0, EventFlags flags = {}) {
    Event event(type, {510, 320}, flags);
    // Tells which click of a series this is; the table expects a double click for 2 and a plain
    // press again for 3.
    event.setIntegerField(EventField::mouseEventClickState, clickState);
    return event;
}

// Axis 1 is the vertical turn and axis 2 the sideways one. The table expects 120 units of angle a
// line, so wheel(-3, 2) becomes x = 2 * 120 = 240 and y = -3 * 120 = -360.
Event wheel(std::int64_t lines, std::int64_t sideways) {
    Event event(EventType::scrollWheel, {510, 320});
    event.setIntegerField(EventField::scrollWheelEventDeltaAxis1, lines);
    event.setIntegerField(EventField::scrollWheelEventDeltaAxis2, sideways);
    return event;
}

// Sets key code and text independently, so a row can pair one code with different characters.
Event key(EventType type, std::int64_t keyCode, std::string text, EventFlags flags = {}) {
    Event event(type, {}, flags);
    event.setIntegerField(EventField::keyboardEventKeycode, keyCode);
    event.setUnicodeString(std::move(text));
    return event;
}

class WindowEventDeliveryTest : public ::testing::Test {
protected:
    WindowEventDeliveryTest() {
        window.resize(200, 100);
        window.show();
        // Comes after the window is shown, so that it has the focus before a test sends its keys.
        window.setFocus();
    }
    // Declared before the window: members are initialised in this order, and the widget needs the
    // application to exist.
    QApplication& application = offscreenApplication();
    RecordingWidget window;
};

TEST_F(WindowEventDeliveryTest, EachEventReachesTheWidgetAsTheQtEventOfItsKind) {
    const QPointF at(10, 20);
    const QPointF global(510, 320);
    // Left without a flag, this means that no modifier is held.
    const Qt::KeyboardModifiers none;
    const struct {
        const char* what;
        // Command is expected as Qt's Control and Control as Qt's Meta, the exchange Qt makes on a
        // Mac.
        Event event;
        // A drag expects no button of its own but the held one among the buttons; a release
        // expects its button gone from them. For keys, "A" and "é" share key code 0 and still
        // expect different Qt keys, so the text decides there, while codes 36, 51 and 123 stand
        // for Return, Backspace and Left. The "é" expects 0xC9, the code of its capital, as "A"
        // does for a letter.
        Received received;
    } cases[] = {
        {"a press", mouse(EventType::leftMouseDown, 1), {QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, none, at, global}},
        {"the drag after it, with Command", mouse(EventType::leftMouseDragged, 0, EventFlags::command),
         {QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, Qt::ControlModifier, at, global}},
        {"a second click's press", mouse(EventType::leftMouseDown, 2),
         {QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, none, at, global}},
        {"a third click's press", mouse(EventType::leftMouseDown, 3),
         {QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, none, at, global}},
        {"a release", mouse(EventType::leftMouseUp, 1), {QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, none, at, global}},
        {"a right press with every modifier", mouse(EventType::rightMouseDown, 1, EventFlags::command | EventFlags::control | EventFlags::option | EventFlags::shift),
         {QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton,
          Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier, at, global}},
        {"the right drag after it", mouse(EventType::rightMouseDragged), {QEvent::MouseMove, Qt::NoButton, Qt::RightButton, none, at, global}},
        {"a right release", mouse(EventType::rightMouseUp, 1), {QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, none, at, global}},
        {"another button's press", mouse(EventType::otherMouseDown, 1),
         {QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, none, at, global}},
        {"another button's release", mouse(EventType::otherMouseUp, 1),
         {QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton, none, at, global}},
        {"a move", mouse(EventType::mouseMoved), {QEvent::MouseMove, Qt::NoButton, Qt::NoButton, none, at, global}},
        {"the wheel", wheel(-3, 2), {.type = QEvent::Wheel, .position = at, .globalPosition = global, .angle = {240, -360}}},
        {"a letter with Shift", key(EventType::keyDown, 0, "A", EventFlags::shift),
         {.type = QEvent::KeyPress, .modifiers = Qt::ShiftModifier, .key = Qt::Key_A, .text = "A"}},
        {"its release", key(EventType::keyUp, 0, "A"), {.type = QEvent::KeyRelease, .key = Qt::Key_A, .text = "A"}},
        {"a character of no key", key(EventType::keyDown, 0, "é"), {.type = QEvent::KeyPress, .key = 0xC9, .text = "é"}},
        {"Return", key(EventType::keyDown, 36, ""), {.type = QEvent::KeyPress, .key = Qt::Key_Return}},
        {"Delete", key(EventType::keyDown, 51, ""), {.type = QEvent::KeyPress, .key = Qt::Key_Backspace}},
        {"the space bar", key(EventType::keyDown, 49, " "), {.type = QEvent::KeyPress, .key = Qt::Key_Space, .text = " "}},
        {"an arrow with Command", key(EventType::keyDown, 123, "", EventFlags::command),
         {.type = QEvent::KeyPress, .modifiers = Qt::ControlModifier, .key = Qt::Key_Left}},
        {"a key typing nothing", key(EventType::keyDown, 200, ""), {.type = QEvent::KeyPress, .key = Qt::Key_unknown}},
    };
    // In order: a drag follows its press, as the person's hand makes it.
    for (const auto& [what, event, received] : cases) {
        SCOPED_TRACE(what);
        // Without this an event that never arrived could pass on the record of the row before.
        window.last.reset();
        // The two points differ on purpose: (10, 20) has to come out as the position in the widget
        // and (510, 320) as the global one.
        deliverToWindow(window, {.window = 1, .location = {10, 20}, .event = event});
        EXPECT_EQ(window.last, received);
    }
}

// A child that takes no wheel, as a list's row, leaves it to the parent that scrolls.
TEST_F(WindowEventDeliveryTest, AWheelOverAChildThatTakesNoneReachesItsParentAtThePointerInTheParent) {
    auto* row = new QWidget(&window);
    // Spans x from 40 to 139 and y from 30 to 49, so the pointer at (50, 35) is over the row, at
    // (10, 5) in its own coordinates. The parent must be told (50, 35).
    row->setGeometry(40, 30, 100, 20);
    // A child added to a window that already shows stays hidden until it is shown itself.
    row->show();
    deliverToWindow(window, {.window = 1, .location = {50, 35}, .event = wheel(-1, 0)});
    // Stops the test here if nothing came, since the lines below read the record.
    ASSERT_TRUE(window.last.has_value());
    EXPECT_EQ(window.last->position, QPointF(50, 35));
    EXPECT_EQ(window.last->angle, QPoint(0, -120));
}

TEST_F(WindowEventDeliveryTest, AnEventOfNoKindQtTakesIsLeftAlone) {
    for (const EventType type : {EventType::flagsChanged, EventType::null, EventType::tabletPointer}) {
        deliverToWindow(window, {.window = 1, .location = {10, 20}, .event = Event(type)});
        // The record is not cleared between the kinds, so an event let through by one of them
        // would still be seen afterwards.
        EXPECT_EQ(window.last, std::nullopt);
    }
}

}  // namespace
}  // namespace vell::test
