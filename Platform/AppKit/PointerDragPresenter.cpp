#include "Platform/AppKit/PointerDragPresenter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

namespace vell {

PointerDragPresenter::PointerDragPresenter() = default;

PointerDragPresenter::~PointerDragPresenter() {
    if (session_) session_->cancel();
    finish();
}

void PointerDragPresenter::beginDraggingSession(DraggingItem item, QWidget& sourceView, DraggingSource& source,
                                                QPoint screenLocation) {
    // One drag at a time: a new one ends the one before.
    if (session_) session_->cancel();
    finish();
    const QPixmap image = item.image;
    session_ = std::make_unique<DraggingSessionTracker>(std::move(item), sourceView, source, screenLocation);
    QApplication::instance()->installEventFilter(this);
    if (!image.isNull()) {
        picture_ = std::make_unique<QLabel>();
        picture_->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
        picture_->setAttribute(Qt::WA_TransparentForMouseEvents);
        picture_->setAttribute(Qt::WA_TranslucentBackground);
        picture_->setPixmap(image);
        picture_->resize(image.size() / image.devicePixelRatio());
        showPicture(screenLocation);
        picture_->show();
    }
}

// Just below and right of the pointer, so that the pointer stays over the widget beneath it.
void PointerDragPresenter::showPicture(QPoint screenLocation) {
    if (picture_) picture_->move(screenLocation + QPoint(2, 2));
}

bool PointerDragPresenter::eventFilter(QObject*, QEvent* event) {
    if (!session_) return false;
    switch (event->type()) {
        case QEvent::MouseMove: {
            const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            showPicture(at);
            session_->moved(QApplication::widgetAt(at), at);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            session_->moved(QApplication::widgetAt(at), at);
            session_->drop();
            finish();
            // The release goes on, so that the window lets go of the widget the press went to.
            return false;
        }
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
            session_->cancel();
            finish();
            return true;
        default:
            return false;
    }
}

void PointerDragPresenter::finish() {
    QApplication::instance()->removeEventFilter(this);
    session_.reset();
    picture_.reset();
}

}  // namespace vell
