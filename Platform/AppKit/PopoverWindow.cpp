/*
 * Draws a popover's body and arrow as one shape in a translucent window and lays its content out
 * under the arrow. Setting the tip only stores it and asks for a repaint; painting then rebuilds
 * the outline from the window's current size.
 */
#include "Platform/AppKit/PopoverWindow.h"

#include <QKeySequence>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace vell {

namespace {

constexpr double kBodyCornerRadius = 10;
constexpr double kArrowHalfWidth = 10;
constexpr QColor kEdge{0, 0, 0, 46};

}  // namespace

PopoverWindow::PopoverWindow(std::function<void()> close) : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("popover");
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    // The top margin leaves the arrow's strip free: content 200 high sits in a window 210 high.
    layout->setContentsMargins(0, Popover::kArrowHeight, 0, 0);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    QObject::connect(escape, &QShortcut::activated, this, std::move(close));
}

void PopoverWindow::setContent(QWidget* content) { layout()->addWidget(content); }

void PopoverWindow::setArrowTipX(double x) {
    arrowTipX_ = x;
    update();
}

// The body with the arrow as one outline, so that the edge runs round both without a seam.
void PopoverWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the one-pixel edge on whole pixels, so it is neither blurred
    // nor cut off at the window's border.
    const QRectF body = QRectF(rect()).adjusted(0.5, Popover::kArrowHeight + 0.5, -0.5, -0.5);
    // Keeps the arrow's base off the rounded corners: in a window 300 wide the tip stays between
    // 20.5 and 279.5.
    const double tip = std::clamp(arrowTipX_, body.left() + kBodyCornerRadius + kArrowHalfWidth,
                                  body.right() - kBodyCornerRadius - kArrowHalfWidth);
    QPainterPath outline;
    outline.addRoundedRect(body, kBodyCornerRadius, kBodyCornerRadius);
    QPainterPath arrow;
    // The base lies one pixel inside the body, so that the two shapes overlap and unite into a
    // single outline.
    arrow.moveTo(tip - kArrowHalfWidth, body.top() + 1);
    arrow.lineTo(tip, 0.5);
    arrow.lineTo(tip + kArrowHalfWidth, body.top() + 1);
    arrow.closeSubpath();
    outline = outline.united(arrow);
    painter.fillPath(outline, palette().color(QPalette::Window));
    painter.setPen(QPen(kEdge, 1));
    painter.drawPath(outline);
}

}  // namespace vell
