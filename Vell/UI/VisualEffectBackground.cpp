#include "Vell/UI/VisualEffectBackground.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>

namespace vell {

namespace {

// How much of the window colour the wash keeps, standing in for the blur's frosting.
constexpr double kWashOpacity = 0.82;

void makeClear(QWidget& window) {
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.setAutoFillBackground(false);
}

}  // namespace

VisualEffectBackground::VisualEffectBackground(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    clearWindowLater();
}

bool VisualEffectBackground::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) clearWindowLater();
    return QWidget::event(event);
}

void VisualEffectBackground::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor wash = palette().color(QPalette::Window);
    wash.setAlphaF(kWashOpacity);
    painter.fillRect(rect(), wash);
}

// The window as it is when the task runs; a view gone by then is left alone.
void VisualEffectBackground::clearWindowLater() {
    requireMainActor();
    RunLoop::main().post([view = QPointer<VisualEffectBackground>(this)] {
        if (view && view->parentWidget()) makeClear(*view->window());
    });
}

}  // namespace vell
