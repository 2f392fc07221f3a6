/*
 * Turns input records from the window server into Qt events and sends them synchronously to an
 * application window. Leave, enter, key and mouse events go to the QWindow, whose Qt widget layer
 * picks the receiving widget; a wheel event is instead walked through the widgets here. Each event
 * lives on the stack for the length of its send, and its accepted flag afterwards becomes the
 * result the caller sees. Nothing is remembered between calls, so the caller has to decide when
 * the pointer's entering is due.
 */
#include "Vell/Windowing/WindowEventDelivery.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <array>
#include <map>
#include <optional>
#include <utility>

namespace vell {

namespace {

// A notch of a wheel turns it 15 degrees, which Qt counts in eighths.
constexpr int kAngleUnitsPerLine = 120;

// Relative to the window, unlike the event's own location, which serves as the global position.
QPointF localPosition(const WindowEvent& handed) { return {handed.location.x, handed.location.y}; }

QPointF globalPosition(const WindowEvent& handed) { return {handed.event.location().x, handed.event.location().y}; }

// Flags outside the table are dropped. Command and Shift together give ControlModifier |
// ShiftModifier.
Qt::KeyboardModifiers qtModifiers(EventFlags flags) {
    static constexpr std::array<std::pair<EventFlags, Qt::KeyboardModifier>, 4> kModifiers = {{
        {EventFlags::command, Qt::ControlModifier},
        {EventFlags::control, Qt::MetaModifier},
        {EventFlags::option, Qt::AltModifier},
        {EventFlags::shift, Qt::ShiftModifier},
    }};
    Qt::KeyboardModifiers modifiers;
    for (const auto& [flag, modifier] : kModifiers) {
        if (hasAny(flags, flag)) modifiers |= modifier;
    }
    return modifiers;
}

// The button that changed, and the buttons down once the event has happened: a press counts its
// own button as held, a release does not, and a move changes none.
struct MouseAction {
    QEvent::Type type;
    Qt::MouseButton button;
    Qt::MouseButtons held;
};

std::optional<MouseAction> mouseActionOf(const Event& event) {
    // Exactly two, so a run of three clicks arrives as press, double click, press.
    const bool secondClick = event.integerField(EventField::mouseEventClickState) == 2;
    const QEvent::Type press = secondClick ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress;
    switch (event.type()) {
        case EventType::leftMouseDown: return MouseAction{press, Qt::LeftButton, Qt::LeftButton};
        case EventType::rightMouseDown: return MouseAction{press, Qt::RightButton, Qt::RightButton};
        case EventType::otherMouseDown: return MouseAction{press, Qt::MiddleButton, Qt::MiddleButton};
        case EventType::leftMouseUp: return MouseAction{QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton};
        case EventType::rightMouseUp: return MouseAction{QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton};
        case EventType::otherMouseUp: return MouseAction{QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton};
        case EventType::mouseMoved: return MouseAction{QEvent::MouseMove, Qt::NoButton, Qt::NoButton};
        // A drag is a move with its button held; only the button named by the event type is
        // reported, even if others are down.
        case EventType::leftMouseDragged: return MouseAction{QEvent::MouseMove, Qt::NoButton, Qt::LeftButton};
        case EventType::rightMouseDragged: return MouseAction{QEvent::MouseMove, Qt::NoButton, Qt::RightButton};
        case EventType::otherMouseDragged: return MouseAction{QEvent::MouseMove, Qt::NoButton, Qt::MiddleButton};
        default: return std::nullopt;
    }
}

// The keys that type nothing visible, by virtual key code; the others are what they type.
std::optional<Qt::Key> specialKey(std::int64_t keyCode) {
    static const std::map<std::int64_t, Qt::Key> kKeys = {
        {36, Qt::Key_Return},   {48, Qt::Key_Tab},      {49, Qt::Key_Space},    {51, Qt::Key_Backspace},
        {53, Qt::Key_Escape},   {76, Qt::Key_Enter},    {115, Qt::Key_Home},    {116, Qt::Key_PageUp},
        {117, Qt::Key_Delete},  {119, Qt::Key_End},     {121, Qt::Key_PageDown}, {123, Qt::Key_Left},
        {124, Qt::Key_Right},   {125, Qt::Key_Down},    {126, Qt::Key_Up},      {122, Qt::Key_F1},
        {120, Qt::Key_F2},      {99, Qt::Key_F3},       {118, Qt::Key_F4},      {96, Qt::Key_F5},
        {97, Qt::Key_F6},       {98, Qt::Key_F7},       {100, Qt::Key_F8},      {101, Qt::Key_F9},
        {109, Qt::Key_F10},     {103, Qt::Key_F11},     {111, Qt::Key_F12},
    };
    const auto found = kKeys.find(keyCode);
    if (found == kKeys.end()) return std::nullopt;
    return found->second;
}

// Qt names a key that types a character by the character, in capitals.
int qtKey(const Event& event, const QString& text) {
    // The key code is looked up first because a key such as Return or Escape can carry a control
    // character as its text, which would otherwise become the key.
    if (const auto special = specialKey(event.integerField(EventField::keyboardEventKeycode))) return *special;
    if (text.isEmpty()) return Qt::Key_unknown;
    // UCS-4 keeps a character outside the basic plane whole instead of taking half a surrogate
    // pair. Typing "a" gives "A", 65, which is Qt::Key_A. The text is known not to be empty here,
    // as front() requires.
    return static_cast<int>(text.toUpper().toUcs4().front());
}

bool sendKey(QWindow& window, const Event& event) {
    const QString text = QString::fromStdString(event.unicodeString());
    const QEvent::Type type = event.type() == EventType::keyDown ? QEvent::KeyPress : QEvent::KeyRelease;
    QKeyEvent key(type, qtKey(event, text), qtModifiers(event.flags()), text);
    QCoreApplication::sendEvent(&window, &key);
    return key.isAccepted();
}

// Qt passes a wheel event that did not come from the system no further than the widget it is sent to, so it goes
// to the widget under the pointer and then to each of its parents in turn until one takes it (a list's row passes it
// to the list that scrolls), as the system's own would.
bool sendWheel(QWidget& window, const WindowEvent& handed) {
    const Event& event = handed.event;
    // Axis 2 is horizontal and axis 1 vertical, hence the swapped order for x and y. Three lines
    // on axis 1 become a y angle of 360.
    const QPoint angle(static_cast<int>(event.integerField(EventField::scrollWheelEventDeltaAxis2) * kAngleUnitsPerLine),
                       static_cast<int>(event.integerField(EventField::scrollWheelEventDeltaAxis1) * kAngleUnitsPerLine));
    const QPointF local = localPosition(handed);
    // Null when no child lies under the pointer; the walk then starts at the window itself.
    QWidget* underPointer = window.childAt(local.toPoint());
    for (QWidget* widget = underPointer ? underPointer : &window; widget;
         widget = widget->isWindow() ? nullptr : widget->parentWidget()) {
        // Built afresh for each widget, since the position must be in that widget's own
        // coordinates and an earlier refusal must not carry over in the accepted flag.
        QWheelEvent wheel(widget->mapFrom(&window, local), globalPosition(handed), QPoint(), angle, Qt::NoButton,
                          qtModifiers(event.flags()), Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(widget, &wheel);
        if (wheel.isAccepted()) return true;
    }
    return false;
}

bool sendMouse(QWindow& window, const WindowEvent& handed, const MouseAction& action) {
    const Event& event = handed.event;
    QMouseEvent mouse(action.type, localPosition(handed), globalPosition(handed), action.button, action.held,
                      qtModifiers(event.flags()));
    QCoreApplication::sendEvent(&window, &mouse);
    return mouse.isAccepted();
}

}  // namespace

void deliverEnteringToWindow(QWidget& window, const WindowEvent& first) {
    QWindow* qtWindow = window.windowHandle();
    if (!qtWindow) return;
    // The local point is given twice, as the widget and scene positions, which coincide for a
    // window.
    QEnterEvent enter(localPosition(first), localPosition(first), globalPosition(first));
    QCoreApplication::sendEvent(qtWindow, &enter);
}

bool deliverToWindow(QWidget& window, const WindowEvent& handed) {
    QWindow* qtWindow = window.windowHandle();
    // A widget has no window handle until its native window is created, so there is nothing to
    // send to yet.
    if (!qtWindow) return false;
    const EventType type = handed.event.type();
    if (type == EventType::mouseExited) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(qtWindow, &leave);
        // Qt events start out accepted, so this is true unless a receiver ignores the event.
        return leave.isAccepted();
    }
    if (type == EventType::keyDown || type == EventType::keyUp) return sendKey(*qtWindow, handed.event);
    if (type == EventType::scrollWheel) return sendWheel(window, handed);
    // Comes last: types with no mouse action yield nullopt and fall through to false.
    if (const auto action = mouseActionOf(handed.event)) return sendMouse(*qtWindow, handed, *action);
    return false;
}

}  // namespace vell
