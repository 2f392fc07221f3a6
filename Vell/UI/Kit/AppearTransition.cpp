/*
 * Makes a widget appear by scaling and fading it in. A graphics effect draws the widget's pixmap
 * at a given scale and opacity, an animation from 0 to 1 supplies both, and the effect is taken
 * off at the end.
 */
#include "Vell/UI/Kit/AppearTransition.h"

#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>

namespace vell {

void ScaledFadeEffect::setLook(qreal scale, qreal opacity) {
    scale_ = scale;
    // An easing curve may overshoot its range; the opacity is held within 0 to 1 while the scale
    // may pass its end value.
    opacity_ = std::clamp(opacity, 0.0, 1.0);
    update();
}

void ScaledFadeEffect::draw(QPainter* painter) {
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset);
    const QPointF centre = QRectF(offset, pixmap.deviceIndependentSize()).center();
    painter->save();
    painter->setOpacity(opacity_);
    // Moving the centre to the origin and back makes the scaling work around the middle of the
    // pixmap.
    painter->translate(centre);
    painter->scale(scale_, scale_);
    painter->translate(-centre);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

void animateAppearance(QWidget& view, const AppearTransition& transition) {
    auto* effect = new ScaledFadeEffect(&view);
    // Set before the effect is installed, so the view is not drawn at full opacity first.
    effect->setLook(transition.fromScale, 0.0);
    view.setGraphicsEffect(effect);
    auto* animation = new QVariantAnimation(&view);
    animation->setDuration(transition.milliseconds);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(transition.curve);
    const qreal fromScale = transition.fromScale;
    QObject::connect(animation, &QVariantAnimation::valueChanged, effect, [effect, fromScale](const QVariant& value) {
        const qreal progress = value.toReal();
        // From a scale of 0.9, progress 0.5 gives scale 0.95 and opacity 0.5.
        effect->setLook(fromScale + (1.0 - fromScale) * progress, progress);
    });
    QObject::connect(animation, &QVariantAnimation::finished, &view, [&view, effect] {
        // Qt deletes an effect when another replaces it, so a second call may have installed a
        // newer one; the comparison keeps this ending from removing that.
        if (view.graphicsEffect() == effect) view.setGraphicsEffect(nullptr);
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace vell
