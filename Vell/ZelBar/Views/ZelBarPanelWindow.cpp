/*
 * Turns a frameless Qt tool widget into a panel and relays two kinds of events to its owner's
 * hooks. The override of event() watches the window itself, while an event filter watches the
 * content's layout. Replacing the content moves that filter along, so contentLaidOut speaks for
 * the current content alone.
 */
#include "Vell/ZelBar/Views/ZelBarPanelWindow.h"

#include "Vell/Windowing/WidgetWindowTraits.h"

#include <QEvent>

namespace vell {

ZelBarPanelWindow::ZelBarPanelWindow(const std::string& title, Hooks hooks)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), hooks_(std::move(hooks)) {
    setObjectName("ZelBarPanel");
    setWindowTitle(QString::fromStdString(title));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowLevel(*this, kLevel);
    addCollectionBehavior(*this, kCollectionBehavior);
    setMovableByWindowBackground(*this);
}

void ZelBarPanelWindow::setContent(QWidget* content) {
    // The QPointer turns null by itself when the content is destroyed elsewhere, so a dead widget
    // is skipped here.
    if (content_) {
        content_->removeEventFilter(this);
        content_->hide();
        content_->deleteLater();
    }
    content_ = content;
    if (!content) return;
    content->setParent(this);
    content->move(0, 0);
    content->installEventFilter(this);
    content->show();
}

bool ZelBarPanelWindow::event(QEvent* event) {
    // The widget's own handlers run first, so movedOrShown is called after them.
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
        if (hooks_.movedOrShown) hooks_.movedOrShown();
        break;
    default: break;
    }
    return handled;
}

bool ZelBarPanelWindow::eventFilter(QObject* watched, QEvent* event) {
    // A LayoutRequest can come without a change of size, so Resize alone would miss some layouts.
    if (watched == content_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) &&
        hooks_.contentLaidOut) {
        hooks_.contentLaidOut();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace vell
