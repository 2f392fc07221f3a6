/*
 * A push button that drives a preview through its model and paints itself as a capsule. Qt's
 * pressed and released signals both lead to one method, which copies the button's down state into
 * the model and asks for a repaint. Painting then reads its opacity back from the model.
 */
#include "Vell/UI/Appearance/PreviewButton.h"

#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LabelColour.h"
#include "Vell/UI/Kit/LocalizedText.h"

#include <QPainter>
#include <QPainterPath>

namespace vell {

PreviewButton::PreviewButton(MenuBarAppearanceManager& manager, SystemAppearance appearance, QWidget* parent)
    : QPushButton(localizedText(PreviewButtonModel::kTitle), parent), model_(manager, appearance) {
    setObjectName("previewButton");
    // Qt also emits released when the pointer is dragged off the held button, and pressed when it
    // comes back, so these two signals cover the whole gesture.
    connect(this, &QPushButton::pressed, this, [this] { followPressedState(); });
    connect(this, &QPushButton::released, this, [this] { followPressedState(); });
}

void PreviewButton::followPressedState() {
    model_.setPressed(isDown());
    update();
}

QSize PreviewButton::sizeHint() const {
    const QSize title = fontMetrics().size(Qt::TextSingleLine, text());
    return {title.width() + static_cast<int>(2 * PreviewButtonModel::kHorizontalPadding),
            title.height() + static_cast<int>(2 * PreviewButtonModel::kVerticalPadding)};
}

void PreviewButton::hideEvent(QHideEvent* event) {
    // setDown emits no released signal, so the model has to be told separately on the next line.
    setDown(false);
    model_.setPressed(false);
    QPushButton::hideEvent(event);
}

void PreviewButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(model_.opacity());
    // The half-unit inset keeps the edge stroke inside the widget: 100 by 24 gives a capsule of 99
    // by 23 with a radius of 11.5.
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = capsule.height() / 2;
    QPainterPath glass;
    glass.addRoundedRect(capsule, radius, radius);
    // The kit's glass control of the window's appearance, which the title of that appearance reads on.
    const bool dark = isDarkPalette(palette());
    painter.fillPath(glass, labelColors::inAppearance(labelColors::controlGlass, dark));
    painter.setPen(QPen(labelColors::inAppearance(labelColors::controlEdge, dark), 0.5));
    painter.drawPath(glass);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace vell
