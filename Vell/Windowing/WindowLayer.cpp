#include "Vell/Windowing/WindowLayer.h"

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/OffscreenScreens.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Events/EventSystem.h"
#include "Platform/Platform.h"
#include "Platform/Screens/Screens.h"
#include "Platform/WindowServer/WindowServer.h"
#include "Vell/Windowing/WidgetWindowTraits.h"
#include "Vell/Windowing/WindowCommands.h"
#include "Vell/Windowing/WindowEventDelivery.h"
#include "Vell/Windowing/WindowResponder.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <vector>

namespace vell {

namespace {

bool isPress(EventType type) {
    return type == EventType::leftMouseDown || type == EventType::rightMouseDown || type == EventType::otherMouseDown;
}

constexpr EventMask kPresses = eventMaskBit(EventType::leftMouseDown) | eventMaskBit(EventType::rightMouseDown) |
                               eventMaskBit(EventType::otherMouseDown);

bool isPopUp(const QWidget& widget) { return widget.windowType() == Qt::Popup; }

bool isKeyEvent(EventType type) { return type == EventType::keyDown || type == EventType::keyUp; }

// While an application-modal window is up (an alert, a panel run modally), the keys go to it, as a Mac's modal
// session sends them to its window, unless they were named for a window it holds or a pop-up. Qt activates the
// modal window it shows a turn or more later: until then the window server names the window key before it, which
// the modal window blocks, and a Return at the alert the person sees was lost there.
QWidget* keyReceiver(QWidget* named) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal->windowModality() != Qt::ApplicationModal || (named && isPopUp(*named))) return named;
    for (QWidget* holder = named; holder; holder = holder->parentWidget()) {
        if (holder == modal) return named;
    }
    return modal;
}

// Qt's offscreen platform activates every window it shows but a tooltip; a Mac leaves the active window as it was
// when a window that shows without activating (an overlay, a panel) is ordered in.
bool showsWithoutActivating(const QWidget& window) {
    return window.windowType() != Qt::ToolTip &&
           (window.testAttribute(Qt::WA_ShowWithoutActivating) ||
            window.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)) &&
           !becomesKeyWhenActivated(window);
}

}  // namespace

WindowLayer::WindowLayer(Platform& platform, Executor& executor)
    : platform_(platform),
      executor_(executor),
      events_(platform.windowServer().windowEvents().sink([this](const WindowEvent& event) { queue(event); })),
      screenChanges_(platform.screens().parameterChanges().sink(
          [this](ScreenParametersChange) { placeOffscreenScreens(platform_.screens().screens()); })) {
    requireMainActor();
    QApplication::instance()->installEventFilter(this);
}

WindowLayer::~WindowLayer() {
    QApplication::instance()->removeEventFilter(this);
    events_.cancel();
    screenChanges_.cancel();
    executor_.cancel(deliveryTimer_);
}

bool WindowLayer::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (event->type() == WindowCommandEvent::type()) {
        perform(*widget, static_cast<WindowCommandEvent*>(event)->command());
        return true;
    }
    switch (event->type()) {
        case QEvent::Show:
            if (widget->isWindow()) windowShown(*widget);
            break;
        case QEvent::Hide:
            if (windows_.contains(widget)) windowHidden(*widget);
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (const auto found = windows_.find(widget); found != windows_.end()) found->second->changed();
            break;
        case QEvent::DynamicPropertyChange:
            if (const auto found = windows_.find(widget);
                found != windows_.end() &&
                isWindowServerProperty(static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName().constData())) {
                found->second->changed();
            }
            break;
        case QEvent::Paint:
            if (const auto found = windows_.find(widget->window()); found != windows_.end()) {
                const QRegion& region = static_cast<QPaintEvent*>(event)->region();
                found->second->painted(widget->isWindow() ? region
                                                          : region.translated(widget->mapTo(widget->window(), QPoint())));
            }
            break;
        case QEvent::WindowTitleChange:
            if (const auto found = windows_.find(widget); found != windows_.end()) found->second->retitled();
            break;
        case QEvent::WindowActivate:
            if (widget->isWindow()) windowActivated(*widget);
            break;
        case QEvent::FocusOut:
            // The focus widget of the window that stays active keeps its focus, and a button its press.
            return isPassingActivation() && static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason;
        case QEvent::WindowDeactivate:
        case QEvent::ActivationChange:
            // The window that stays active is not told it resigned, as a panel that closes when it does would.
            return widget->isWindow() && widget != activatedOnShowing_ && isPassingActivation();
        default:
            break;
    }
    return false;
}

void WindowLayer::windowShown(QWidget& widget) {
    requireMainActor();
    auto& window = windows_[&widget];
    if (!window) {
        window = std::make_unique<LayerWindow>(widget, platform_.windowServer(), platform_.screens(), executor_);
        QObject::connect(&widget, &QObject::destroyed, this, [this](QObject* gone) {
            windowGone(static_cast<QWidget*>(gone));
        });
    }
    if (showsWithoutActivating(widget)) showingWithoutActivating_.insert(&widget);
    // Watching before the pop-up is on screen, so that no press at it goes unseen.
    if (isPopUp(widget) && !pressesElsewhere_) watchPressesElsewhere();
    window->changed();
    activateIfStillFocused(widget);
    lastShown_ = &widget;
}

// Qt activates every window it shows, but one it still holds as its focus window since it hid (a minimised window shown
// again) it leaves inactive, its activation unchanged in Qt's eyes: that one is activated here, and so is key again.
void WindowLayer::activateIfStillFocused(QWidget& window) {
    if (window.windowHandle() && QGuiApplication::focusWindow() == window.windowHandle() &&
        QApplication::activeWindow() != &window && becomesKeyWhenActivated(window)) {
        QApplication::setActiveWindow(&window);
    }
}

// Qt closes its pop-ups at a press in one of the application's windows; a press the window server hands to
// another application, or to none of these windows (a status item of the application), is the layer's to see.
// The press that closes them there does nothing else, as a Mac's menu keeps the click that ends it; they close
// once the monitor has answered, as closing them ends the monitor.
void WindowLayer::watchPressesElsewhere() {
    pressesElsewhere_ = platform_.events().addGlobalMonitor(kPresses, [this](const Event&) { closePopUps(); });
    pressesOutsideWindows_ = platform_.events().addLocalMonitor(kPresses, [this](const Event& press) -> std::optional<Event> {
        if (windowNumbered(static_cast<WindowID>(press.integerField(EventField::windowUnderMousePointer)))) return press;
        QMetaObject::invokeMethod(this, [this] { closePopUps(); }, Qt::QueuedConnection);
        return std::nullopt;
    });
}

void WindowLayer::stopWatchingPresses() {
    pressesElsewhere_.reset();
    pressesOutsideWindows_.reset();
}

void WindowLayer::windowHidden(QWidget& widget) {
    windows_.at(&widget)->changed();
    showingWithoutActivating_.erase(&widget);
    if (underPointer_ == &widget) underPointer_ = nullptr;
    if (isPopUp(widget) && !isPopUpShownBeside(&widget)) stopWatchingPresses();
}

bool WindowLayer::isPopUpShownBeside(const QWidget* widget) const {
    return std::any_of(windows_.begin(), windows_.end(), [&](const auto& entry) {
        return entry.first != widget && isPopUp(*entry.first) && entry.first->isVisible();
    });
}

// Each pop-up closes once, unless closing another took it along; a menu's closing ends the loop that shows it.
void WindowLayer::closePopUps() {
    std::vector<QPointer<QWidget>> shown;
    for (const auto& [widget, window] : windows_) {
        if (isPopUp(*widget) && widget->isVisible()) shown.emplace_back(widget);
    }
    for (const QPointer<QWidget>& popUp : shown) {
        if (popUp) popUp->close();
    }
}

// The activation Qt gives a window that shows without activating, as it shows, goes back to the window active
// before, once the activations waiting with it have come: an activation among them (the window shown beside it and
// activated) stands.
void WindowLayer::windowActivated(QWidget& window) {
    if (!showingWithoutActivating_.erase(&window)) {
        activatedOnShowing_ = nullptr;
        active_ = &window;
        if (const auto found = windows_.find(&window); found != windows_.end() && becomesKeyWhenActivated(window)) {
            found->second->madeKey();
        }
        return;
    }
    activatedOnShowing_ = &window;
    QMetaObject::invokeMethod(this, [this, shown = QPointer<QWidget>(&window)] {
        if (!shown || QApplication::activeWindow() != shown || !active_ || !active_->isVisible()) return;
        active_->activateWindow();
    }, Qt::QueuedConnection);
}

bool WindowLayer::isPassingActivation() const {
    return activatedOnShowing_ && QApplication::activeWindow() == activatedOnShowing_;
}

void WindowLayer::perform(QWidget& window, WindowCommand command) {
    const auto found = windows_.find(&window);
    if (found == windows_.end() || !window.isVisible()) return;
    switch (command) {
        case WindowCommand::close: window.close(); break;
        case WindowCommand::miniaturize: window.hide(); break;
        case WindowCommand::zoom: found->second->zoom(); break;
    }
}

void WindowLayer::windowGone(QWidget* widget) {
    windows_.erase(widget);
    showingWithoutActivating_.erase(widget);
    if (lastShown_ == widget) lastShown_ = nullptr;
    if (underPointer_ == widget) underPointer_ = nullptr;
    if (!isPopUpShownBeside(nullptr)) stopWatchingPresses();
}

QWidget* WindowLayer::windowNumbered(WindowID number) const {
    if (number == 0) return nullptr;
    for (const auto& [widget, window] : windows_) {
        if (window->windowNumber() == number) return widget;
    }
    return nullptr;
}

// The window server tells a window the pointer left it; that it came in is the first of its events there.
void WindowLayer::followPointer(QWidget& target, const WindowEvent& event) {
    const EventType type = event.event.type();
    if (type == EventType::mouseExited) {
        if (underPointer_ == &target) underPointer_ = nullptr;
        return;
    }
    if (!isMouseEvent(type) && type != EventType::scrollWheel) return;
    if (underPointer_ == &target) return;
    underPointer_ = &target;
    deliverEnteringToWindow(target, event);
}

QWidget* WindowLayer::keyWindow() const {
    QWidget* active = QApplication::activeWindow();
    if (active && windows_.contains(active) && active->isVisible()) return active;
    return lastShown_ && lastShown_->isVisible() ? lastShown_ : nullptr;
}

// The window server's events reach their receivers one at a time, each once the one before has returned: an event
// delivered right here would hold back every later one for as long as a menu it opened is up, the menu's own clicks
// and keys among them.
void WindowLayer::queue(WindowEvent event) {
    undelivered_.push_back(std::move(event));
    if (deliveryTimer_ == 0) scheduleNextDelivery();
}

void WindowLayer::scheduleNextDelivery() {
    deliveryTimer_ = executor_.postAfter(Duration::zero(), [this] { deliverNext(); });
}

// Delivers every event that has come, in order, in one turn: held back a turn each, a backlog fell behind what
// the application's monitors see at once. Before each delivery the turn is made due again while events wait, so
// that a loop the delivery starts delivers them; the turn is not needed once they are out.
void WindowLayer::deliverNext() {
    deliveryTimer_ = 0;
    while (!undelivered_.empty()) {
        const WindowEvent event = std::move(undelivered_.front());
        undelivered_.pop_front();
        if (!undelivered_.empty() && deliveryTimer_ == 0) scheduleNextDelivery();
        deliver(event);
    }
    if (deliveryTimer_ != 0) {
        executor_.cancel(deliveryTimer_);
        deliveryTimer_ = 0;
    }
}

// A window that has gone since the window server handed the event on is passed over. A key press the application's
// menu takes (a key equivalent) goes no further, as AppKit's menu takes it before the key window.
void WindowLayer::deliver(const WindowEvent& event) {
    requireMainActor();
    QWidget* named = event.window == 0 ? keyWindow() : windowNumbered(event.window);
    QWidget* target = isKeyEvent(event.event.type()) ? keyReceiver(named) : named;
    if (event.event.type() == EventType::keyDown && performKeyEquivalent(event.event, target)) return;
    if (!target) return;
    if (isPress(event.event.type())) {
        if (target->windowType() != Qt::Popup) target->activateWindow();
        if (becomesKeyWhenClicked(*target)) windows_.at(target)->madeKey();
    }
    if (backgroundDrag_.follow(event)) return;
    followPointer(*target, event);
    const bool taken = deliverToWindow(*target, event);
    if (!taken && event.event.type() == EventType::leftMouseDown && isMovableByWindowBackground(*target)) {
        backgroundDrag_.begin(*target, event.event.location());
    }
}

bool WindowLayer::performKeyEquivalent(const Event& keyDown, QWidget* keyWindow) {
    if (!keyWindow) return Application::shared().performKeyEquivalent(keyDown, nullptr);
    WindowResponder responder(*keyWindow);
    return Application::shared().performKeyEquivalent(keyDown, &responder);
}

}  // namespace vell
