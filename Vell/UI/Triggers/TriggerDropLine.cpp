/*
 * Paints a rounded bar with a glow of the same hue around it. The bar's colour is looked up at
 * each paint, while the glow belongs to a graphics effect that is coloured through an appearance
 * callback. Both choose the orange by whether the appearance is dark.
 */
#include "Vell/UI/Triggers/TriggerDropLine.h"

#include "Vell/UI/Kit/AppearanceStyleSheet.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LabelColour.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>

namespace vell {

namespace {

constexpr int kDropLineHeight = 3;
constexpr int kDropLineInset = 12;
constexpr qreal kDropGlowRadius = 4;
constexpr qreal kDropGlowOpacity = 0.45;

}  // namespace

TriggerDropLine::TriggerDropLine(QWidget* parent) : QWidget(parent) {
    setObjectName("triggerDropLine");
    setFixedHeight(kDropLineHeight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* glow = new QGraphicsDropShadowEffect(this);
    // The effect keeps the colour it was last given, so it has to be set again when the appearance
    // changes.
    followWindowAppearance(*this, "dropLineGlow", [glow](bool dark) {
        const QColor orange = labelColors::inAppearance(labelColors::orange, dark);
        glow->setColor(labelColors::withOpacity(orange, kDropGlowOpacity));
    });
    // The effect's blur radius spreads about twice as far as the system's shadow radius.
    glow->setBlurRadius(kDropGlowRadius * 2);
    // The effect's default offset would push the glow to one side; zero centres it on the bar.
    glow->setOffset(0, 0);
    setGraphicsEffect(glow);
}

void TriggerDropLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(kDropLineInset, 0, -kDropLineInset, 0);
    QPainterPath path;
    // Half the height as radius, 1.5 for a bar 3 high, makes the ends fully round.
    path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.fillPath(path, labelColors::inAppearance(labelColors::orange, isDarkPalette(palette())));
}

}  // namespace vell
