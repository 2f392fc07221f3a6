#include "Vell/UI/Appearance/PreviewButton.h"

#include "Vell/UI/Kit/LocalizedText.h"

#include <QPainter>
#include <QPainterPath>

namespace vell {

namespace {

const QColor kGlassFill(255, 255, 255, 150);
const QColor kGlassEdge(0, 0, 0, 40);

}  // namespace

PreviewButton::PreviewButton(MenuBarAppearanceManager& manager, SystemAppearance appearance, QWidget* parent)
    : QPushButton(localizedText(PreviewButtonModel::kTitle), parent), model_(manager, appearance) {
    setObjectName("previewButton");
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
    setDown(false);
    model_.setPressed(false);
    QPushButton::hideEvent(event);
}

void PreviewButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(model_.opacity());
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = capsule.height() / 2;
    QPainterPath glass;
    glass.addRoundedRect(capsule, radius, radius);
    painter.fillPath(glass, kGlassFill);
    painter.setPen(QPen(kGlassEdge, 0.5));
    painter.drawPath(glass);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace vell
