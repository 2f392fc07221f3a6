#pragma once

#include <QEasingCurve>
#include <QGraphicsEffect>

class QWidget;

namespace vell {

// Draws its widget faded and scaled about its centre: the widget's look while it comes into sight.
class ScaledFadeEffect final : public QGraphicsEffect {
public:
    explicit ScaledFadeEffect(QObject* parent = nullptr) : QGraphicsEffect(parent) {}

    qreal scale() const { return scale_; }
    qreal opacity() const { return opacity_; }
    void setLook(qreal scale, qreal opacity);

protected:
    void draw(QPainter* painter) override;

private:
    qreal scale_ = 1.0;
    qreal opacity_ = 1.0;
};

// How a view comes into sight: from transparent and `fromScale` of its size to opaque and full size, over
// `milliseconds` along `curve`.
struct AppearTransition {
    int milliseconds = 0;
    QEasingCurve curve;
    qreal fromScale = 1.0;
};

// Runs `transition` on `view`; the animation ends with the view. The effect goes once the view is fully shown, so
// that later partial repaints draw the view itself.
void animateAppearance(QWidget& view, const AppearTransition& transition);

}  // namespace vell
