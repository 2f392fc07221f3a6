#include "Vell/Windowing/WindowSheet.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace vell {

namespace {

constexpr QColor kEdgeColour{0, 0, 0, 60};

// The panel the content stands on: the window's colour, edged along the sides and the bottom, as the sheet hangs
// from the window's title bar.
class SheetPanel final : public QWidget {
public:
    explicit SheetPanel(QWidget* parent) : QWidget(parent) {
        setObjectName("windowSheetPanel");
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(1, 0, 1, 1);
        layout->setSpacing(0);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        painter.fillRect(QRect(0, 0, 1, height()), kEdgeColour);
        painter.fillRect(QRect(width() - 1, 0, 1, height()), kEdgeColour);
        painter.fillRect(QRect(1, height() - 1, width() - 2, 1), kEdgeColour);
    }
};

}  // namespace

WindowSheet::WindowSheet(QWidget& windowContent)
    : QWidget(windowContent.parentWidget()), windowContent_(windowContent), panel_(new SheetPanel(this)) {
    setObjectName("windowSheet");
    hide();
    windowContent_.installEventFilter(this);
}

void WindowSheet::hold(QWidget* content) {
    if (content->parentWidget() == panel_) return;
    content->hide();
    panel_->layout()->addWidget(content);
}

void WindowSheet::present(QWidget* content) {
    if (content == presented_) return;
    if (presented_) presented_->hide();
    presented_ = content;
    if (!content) {
        hide();
        return;
    }
    hold(content);
    content->show();
    place();
    show();
    raise();
    content->setFocus();
}

// Over the window's content, the panel at the middle of its top edge.
void WindowSheet::place() {
    setGeometry(windowContent_.geometry());
    if (!presented_) return;
    const QSize size = panel_->sizeHint().boundedTo(this->size());
    panel_->setGeometry((width() - size.width()) / 2, 0, size.width(), size.height());
}

bool WindowSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &windowContent_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) place();
    return QWidget::eventFilter(watched, event);
}

// A click beside the sheet reaches nothing beneath it.
void WindowSheet::mousePressEvent(QMouseEvent* event) { event->accept(); }

bool isInSheet(const QWidget& widget) {
    for (const QWidget* around = &widget; around && !around->isWindow(); around = around->parentWidget()) {
        if (dynamic_cast<const WindowSheet*>(around)) return true;
    }
    return false;
}

}  // namespace vell
