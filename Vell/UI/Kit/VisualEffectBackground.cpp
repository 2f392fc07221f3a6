#include "Vell/UI/Kit/VisualEffectBackground.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Vell/Windowing/WidgetWindowTraits.h"
#include "Vell/Windowing/WindowSheet.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>

namespace vell {

namespace {

// How far the window server blurs what lies behind the window, in points.
constexpr double kBlurRadius = 30;

void makeClear(QWidget& window) {
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.setAutoFillBackground(false);
    setWindowBackgroundBlurRadius(window, kBlurRadius);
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

// The window as it is when the task runs; a view gone by then is left alone, and so is the window of a sheet the
// view stands in, which the sheet's panel covers.
void VisualEffectBackground::clearWindowLater() {
    requireMainActor();
    RunLoop::main().post([view = QPointer<VisualEffectBackground>(this)] {
        if (view && view->parentWidget() && !isInSheet(*view)) makeClear(*view->window());
    });
}

}  // namespace vell
