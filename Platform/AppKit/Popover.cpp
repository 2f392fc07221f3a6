#include "Platform/AppKit/Popover.h"

#include "Platform/AppKit/PopoverWindow.h"
#include "Platform/Events/EventConstants.h"
#include "Platform/Events/EventSystem.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cmath>

namespace vell {

namespace {

constexpr EventMask kPresses = eventMaskBit(EventType::leftMouseDown) | eventMaskBit(EventType::rightMouseDown) |
                               eventMaskBit(EventType::otherMouseDown);

// The application's own synthetic presses (a move's Command-drag, a click on an item) carry a value of their own in
// their source user data; the person's carry none, and only theirs close a popover.
bool isThePersonsPress(const Event& press) { return press.integerField(EventField::eventSourceUserData) == 0; }

// Calls `moved` whenever the view or any widget holding it, up to its window, moves, is resized or shows: a view
// laid out anew moves on the screen as each of them takes its place, without a move of its own.
class MoveWatch final : public QObject {
public:
    MoveWatch(QWidget& view, std::function<void()> moved) : moved_(std::move(moved)) {
        for (QWidget* holder = &view; holder; holder = holder->isWindow() ? nullptr : holder->parentWidget()) {
            holder->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) moved_();
        return false;
    }

private:
    std::function<void()> moved_;
};

// The view's bounds in Qt's global space, which is the window server's.
Rect globalBounds(const QWidget& view) {
    const QPoint topLeft = view.mapToGlobal(QPoint(0, 0));
    return makeRect(topLeft.x(), topLeft.y(), view.width(), view.height());
}

}  // namespace

Popover::Popover(EventSystem& events)
    : events_(events), window_(std::make_unique<PopoverWindow>([this] { performClose(); })) {}

Popover::~Popover() {
    pressesElsewhere_.reset();
    pressesInApplication_.reset();
    positioningWatch_.reset();
}

void Popover::setContentView(QWidget* content) {
    delete content_;
    content_ = content;
    window_->setContent(content);
}

QWidget* Popover::contentView() const { return content_; }

void Popover::setContentSize(Size size) {
    contentSize_ = size;
    if (isShown()) place();
}

void Popover::setAppearanceName(std::string name) {
    appearanceName_ = std::move(name);
}

void Popover::show(const Rect& anchor) {
    anchor_ = anchor;
    positioningView_ = nullptr;
    positioningWatch_.reset();
    present();
}

void Popover::show(QWidget& positioningView) {
    positioningView_ = &positioningView;
    positioningWatch_ = std::make_unique<MoveWatch>(positioningView, [this] { followPositioningView(); });
    present();
}

void Popover::followPositioningView() {
    if (isShown()) {
        place();
    } else if (isWaitingForView_ && positioningView_ && positioningView_->isVisible()) {
        present();
    }
}

// A view made anew (its row just built) shows on a later turn, and stands where it belongs once its layout has run:
// the popover shows with it, and is placed again then.
void Popover::present() {
    if (isShown()) {
        place();
        return;
    }
    isWaitingForView_ = positioningView_ && !positioningView_->isVisible();
    if (isWaitingForView_) return;
    if (willShow) willShow();
    place();
    window_->show();
    window_->raise();
    closeAtPressElsewhere();
    QMetaObject::invokeMethod(window_.get(), [this] {
        if (isShown()) place();
    }, Qt::QueuedConnection);
}

Rect Popover::currentAnchor() const {
    if (positioningView_) return globalBounds(*positioningView_);
    return anchor_;
}

void Popover::place() {
    const Rect anchor = currentAnchor();
    const double width = contentSize_.width;
    const double left = anchor.midX() - width / 2;
    window_->setGeometry(static_cast<int>(std::lround(left)), static_cast<int>(std::lround(anchor.maxY())),
                         static_cast<int>(std::lround(width)),
                         static_cast<int>(std::lround(contentSize_.height)) + kArrowHeight);
    window_->setArrowTipX(anchor.midX() - window_->x());
}

// A press of the person's that goes to another application closes it, and for a transient popover one in another
// window of this application too, once that press has been handled.
void Popover::closeAtPressElsewhere() {
    pressesElsewhere_ = events_.addGlobalMonitor(kPresses, [this](const Event& press) {
        if (isThePersonsPress(press)) closeLater();
    });
    if (behavior != Behavior::transient) return;
    pressesInApplication_ = events_.addLocalMonitor(kPresses, [this](const Event& press) -> std::optional<Event> {
        const Point at = press.location();
        const bool outside = !window_->frameGeometry().contains(QPoint(static_cast<int>(at.x), static_cast<int>(at.y)));
        if (outside && isThePersonsPress(press)) closeLater();
        return press;
    });
}

void Popover::closeLater() {
    QMetaObject::invokeMethod(window_.get(), [this] { performClose(); }, Qt::QueuedConnection);
}

// The window it was shown from takes the keys again, as the popover's closing hands them back.
void Popover::performClose() {
    isWaitingForView_ = false;
    if (!isShown()) return;
    pressesElsewhere_.reset();
    pressesInApplication_.reset();
    positioningWatch_.reset();
    const bool hadKeys = window_->isActiveWindow();
    window_->hide();
    if (hadKeys && positioningView_ && positioningView_->window()->isVisible()) positioningView_->window()->activateWindow();
    if (didClose) QTimer::singleShot(0, QCoreApplication::instance(), didClose);
}

bool Popover::isShown() const { return window_->isVisible(); }

QWidget* Popover::window() const { return window_.get(); }

}  // namespace vell
