#include "Platform/AppKit/Popover.h"

#include "Platform/Events/EventConstants.h"
#include "Platform/Events/EventSystem.h"

#include <QCoreApplication>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>

namespace vell {

namespace {

constexpr EventMask kPresses = eventMaskBit(EventType::leftMouseDown) | eventMaskBit(EventType::rightMouseDown) |
                               eventMaskBit(EventType::otherMouseDown);

}  // namespace

Popover::Popover(EventSystem& events)
    : events_(events), window_(std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint)) {
    window_->setObjectName("popover");
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
}

Popover::~Popover() { pressesElsewhere_.reset(); }

void Popover::setContentView(QWidget* content) {
    delete content_;
    content_ = content;
    window_->layout()->addWidget(content);
}

void Popover::setContentSize(Size size) {
    contentSize_ = size;
    if (isShown()) place();
}

void Popover::setAppearanceName(std::string name) {
    appearanceName_ = std::move(name);
}

void Popover::show(const Rect& anchor) {
    anchor_ = anchor;
    if (willShow) willShow();
    place();
    window_->show();
    window_->raise();
    closeAtPressElsewhere();
}

void Popover::place() {
    const int width = static_cast<int>(std::lround(contentSize_.width));
    const int height = static_cast<int>(std::lround(contentSize_.height));
    window_->setGeometry(static_cast<int>(std::lround(anchor_.midX() - contentSize_.width / 2)),
                         static_cast<int>(std::lround(anchor_.maxY())), width, height);
}

// A press that goes to another application closes it, once that press has been handled.
void Popover::closeAtPressElsewhere() {
    pressesElsewhere_ = events_.addGlobalMonitor(kPresses, [this](const Event&) {
        QMetaObject::invokeMethod(window_.get(), [this] { performClose(); }, Qt::QueuedConnection);
    });
}

void Popover::performClose() {
    if (!isShown()) return;
    pressesElsewhere_.reset();
    window_->hide();
    if (didClose) QTimer::singleShot(0, QCoreApplication::instance(), didClose);
}

bool Popover::isShown() const { return window_->isVisible(); }

}  // namespace vell
