/*
 * Draws one list row and turns its mouse events into calls on the shared rows object. The row
 * keeps no copy of the selection: it asks the rows by index whenever it paints or picks a colour.
 * A click therefore only writes the selection, and a call to refresh has to follow before the
 * content takes its new colour. Hovering is kept here and repaints the row directly.
 */
#include "Vell/UI/Kit/SectionedListRow.h"

#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/SectionedListRows.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vell {

SectionedListRow::SectionedListRow(SectionedListRows& rows, int row, ColorScheme scheme, QWidget* parent)
    : QWidget(parent), rows_(rows), row_(row), content_(rows.makeContent(row)), scheme_(scheme) {
    setObjectName("sectionedListRow");
    setAttribute(Qt::WA_Hover);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the content a child of this row, which then deletes it with itself; a row
    // without content stays empty and takes the least size.
    if (content_) layout->addWidget(content_, 0, Qt::AlignCenter);
    refresh(scheme);
}

// The least side as a hint, not a fixed minimum, so that a list taller than its view never squeezes a row below
// its content.
QSize SectionedListRow::minimumSizeHint() const {
    return QWidget::minimumSizeHint().expandedTo(QSize(kMinimumSide, kMinimumSide));
}

QSize SectionedListRow::sizeHint() const { return QWidget::sizeHint().expandedTo(QSize(kMinimumSide, kMinimumSide)); }

// Selectability is tested first, so a selected heading still gets 0. Selection comes before
// hovering, so a selected row under the pointer stays at 0.5 and does not drop to 0.25.
double SectionedListRow::fillOpacity() const {
    if (!rows_.isSelectable(row_)) return 0;
    if (rows_.isSelected(row_)) return kSelectedFillOpacity;
    return isHovering_ ? kHoveredFillOpacity : 0;
}

double SectionedListRow::cornerRadius() const { return rows_.isSelectable(row_) ? kSelectableCornerRadius : 0; }

QColor SectionedListRow::foreground() const {
    // The exact comparison of doubles holds because fillOpacity returns this very constant for a
    // selected row.
    const bool drawsDark = scheme_ == ColorScheme::dark || fillOpacity() == kSelectedFillOpacity;
    return drawsDark ? labelColors::primaryDark : labelColors::primary;
}

// The colour is fixed on the content, so every part of it that draws in the foreground follows it.
void SectionedListRow::refresh(ColorScheme scheme) {
    scheme_ = scheme;
    if (content_) {
        QPalette palette = content_->palette();
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            palette.setColor(role, foreground());
        }
        content_->setPalette(palette);
    }
    update();
}

void SectionedListRow::paintEvent(QPaintEvent*) {
    const double opacity = fillOpacity();
    if (opacity <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius(), cornerRadius());
    painter.fillPath(shape, labelColors::withOpacity(labelColors::inAppearance(labelColors::accent,
                                                                               scheme_ == ColorScheme::dark),
                                                     opacity));
}

void SectionedListRow::mousePressEvent(QMouseEvent* event) {
    // QWidget ignores a press of another button, so it can travel on to the parent.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    rows_.select(row_);
}

// The first click of the two has selected the row already.
void SectionedListRow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    rows_.activate(row_);
}

void SectionedListRow::enterEvent(QEnterEvent*) { setHovering(true); }

void SectionedListRow::leaveEvent(QEvent*) { setHovering(false); }

// Hovering changes the fill but never the foreground, so a repaint is enough and the content's
// palette stays as it is.
void SectionedListRow::setHovering(bool isHovering) {
    isHovering_ = isHovering;
    update();
}

}  // namespace vell
