/*
 * Draws the slider and turns mouse, wheel and key input into proposals to its model, which holds
 * the value and the state of the bar. An input handler first changes the model, then calls
 * changed(), which refreshes the value text, the label row's opacity and the bar. While the label
 * row fades, a timer keeps updating its opacity and stops once the model says the fade is over.
 */
#include "Vell/UI/Kit/ZelSlider.h"

#include "Platform/Host/Host.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LabelColour.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vell {

namespace {

constexpr double kSliderRadius = 10;
constexpr int kLabelPadding = 8;
constexpr int kLabelSpacing = 4;
constexpr double kBorderWidth = 0.5;
constexpr int kTickLength = 6;
// Eleven ticks cut the bar into ten equal parts.
constexpr int kTickCount = 11;
// The glass, a wash of the palette's light shade (white in the light appearance, a lifted grey in the dark one),
// and the hairline border in the text's colour, so that the bar reads in either appearance.
constexpr float kGlassOpacity = 150 / 255.0f;
constexpr float kSeparatorOpacity = 0.1f;
constexpr int kFadeFrameMs = 16;

QLabel* sliderTextLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

}  // namespace

ZelSlider::ZelSlider(std::unique_ptr<ZelSliderModel> model, Labels labels, Host& host, QWidget* parent)
    : ZelSlider(*model, std::move(labels), host, parent) {
    // model_ already refers to the object on the heap, which stays where it is when its pointer
    // moves, so the reference remains valid.
    ownedModel_ = std::move(model);
}

ZelSlider::ZelSlider(ZelSliderModel& model, Labels labels, Host& host, QWidget* parent)
    : QWidget(parent), model_(model), labelRow_(new QWidget(this)),
      valueLabel_(sliderTextLabel(labels.valueLabel, "sliderValueLabel", labelRow_)),
      labelOpacity_(new QGraphicsOpacityEffect(labelRow_)) {
    setObjectName("ZelSlider");
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    labelRow_->setObjectName("sliderLabelRow");
    labelRow_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(labelRow_);
    row->setContentsMargins(kLabelPadding, 0, kLabelPadding, 0);
    row->setSpacing(kLabelSpacing);
    if (labels.showsValue) {
        valueText_ = sliderTextLabel(QString(), "sliderValue", labelRow_);
        // A unit is shown only beside a value; without showsValue it is ignored.
        if (labels.unit) unitText_ = sliderTextLabel(*labels.unit, "sliderUnit", labelRow_);
    }
    // Mirroring swaps the row's ends and the value group's order while each text reads as it is.
    const auto addInOrder = [row](std::initializer_list<QWidget*> parts) {
        for (QWidget* part : parts) {
            // The value and unit labels are null when not asked for, and are skipped here.
            if (part) row->addWidget(part);
        }
    };
    const bool reversed = model_.isReversed();
    if (reversed) {
        addInOrder({valueText_, unitText_});
        row->addStretch(1);
        addInOrder({valueLabel_});
    } else {
        addInOrder({valueLabel_});
        row->addStretch(1);
        addInOrder({valueText_, unitText_});
    }
    // The effect fades the whole row as one and leaves the bar beneath at full strength.
    labelRow_->setGraphicsEffect(labelOpacity_);
    fadeFrames_.setInterval(kFadeFrameMs);
    connect(&fadeFrames_, &QTimer::timeout, this, [this] { followLabelFade(); });
    model_.setReduceMotion(host.reduceMotion());
    reduceMotion_ = host.reduceMotionChanges().sink([this](bool reduce) { model_.setReduceMotion(reduce); });
    // Fills in the value text, created empty above, and sets the first opacity.
    changed();
}

double ZelSlider::labelRowOpacity() const { return labelOpacity_->opacity(); }

QString ZelSlider::formattedValue(double value) {
    // Gives the fewest digits that still read back as the same number, without an exponent: 0.5
    // has one decimal and 2.0 has none, with the locale's own decimal sign.
    return QLocale().toString(value, 'f', QLocale::FloatingPointShortest);
}

void ZelSlider::changed() {
    if (valueText_) valueText_->setText(formattedValue(model_.value()));
    followLabelFade();
    update();
}

void ZelSlider::followLabelFade() {
    const auto now = ContinuousClock::now();
    // Set before the check below and from the same moment, so the last frame draws the finished
    // opacity before the timer stops.
    labelOpacity_->setOpacity(model_.labelOpacity(now));
    if (model_.isLabelFading(now)) {
        // Starting a running QTimer restarts its interval, so a quick run of mouse moves could
        // hold back the next frame again and again.
        if (!fadeFrames_.isActive()) fadeFrames_.start();
    } else {
        fadeFrames_.stop();
    }
}

// The glass bar, the fill from its leading edge (the trailing one when reversed), the scale while focused, and the
// border, all inside the rounded shape, in the window's appearance.
void ZelSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kSliderRadius, kSliderRadius);
    painter.setClipPath(shape);
    QColor glass = palette().color(QPalette::Light);
    glass.setAlphaF(kGlassOpacity);
    painter.fillPath(shape, glass);
    // The fill is a plain rectangle whose outer corners the clip rounds. At a fraction of 0.25 and
    // a width of 200 it covers 0 to 50, or 150 to 200 when reversed.
    const double fillWidth = model_.fillFraction() * width();
    const QRectF fill = model_.isReversed() ? QRectF(width() - fillWidth, 0, fillWidth, height())
                                            : QRectF(0, 0, fillWidth, height());
    const QColor accent = labelColors::inAppearance(labelColors::accent, isDarkPalette(palette()));
    painter.fillRect(fill, labelColors::withOpacity(accent, model_.fillOpacity()));
    if (model_.showsScale()) {
        for (int tick = 0; tick < kTickCount; ++tick) {
            QColor colour = palette().color(QPalette::WindowText);
            // Ticks 0, 5 and 10, the ends and the middle, are drawn stronger than the rest.
            colour.setAlphaF(tick % 5 == 0 ? 0.4f : 0.2f);
            painter.setPen(QPen(colour, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            // Dividing by a double keeps the fraction: at a width of 205, tick 1 stands at 20.5.
            const double x = width() * tick / static_cast<double>(kTickCount - 1);
            painter.drawLine(QPointF(x, 0), QPointF(x, kTickLength));
        }
    }
    painter.setClipping(false);
    QColor separator = palette().color(QPalette::WindowText);
    separator.setAlphaF(kSeparatorOpacity);
    painter.setPen(QPen(separator, kBorderWidth));
    // The pen straddles its path, so moving the path in by half its width, 0.25, keeps the whole
    // stroke inside the widget.
    const double inset = kBorderWidth / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kSliderRadius, kSliderRadius);
}

void ZelSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // Set before the first proposal, so the model already counts as dragging when the pressed
    // value arrives.
    model_.setDragging(true);
    model_.propose(model_.valueAt(event->position().x(), width()));
    changed();
}

void ZelSlider::mouseMoveEvent(QMouseEvent* event) {
    // Mouse tracking also delivers moves with no button held, which must not change the value.
    if (!(event->buttons() & Qt::LeftButton)) return;
    // Qt keeps sending moves to the pressed widget, so x may lie below 0 or beyond the width here.
    model_.propose(model_.valueAt(event->position().x(), width()));
    changed();
}

void ZelSlider::mouseReleaseEvent(QMouseEvent*) {
    model_.setDragging(false);
    changed();
}

// A notch of the wheel (120 eighths of a degree) is one increment; a trackpad's scroll counts while it lasts.
void ZelSlider::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    // The axis with the larger movement counts, the vertical one on a tie, and the horizontal sign
    // is turned round. A vertical delta of 120 gives 1, a horizontal one of 120 gives -1, and a
    // small vertical step of 30 gives 0.25.
    const double notches = (std::abs(delta.y()) >= std::abs(delta.x()) ? delta.y() : -delta.x()) / 120.0;
    // A plain mouse wheel reports no phase, so it leaves scrolling off, as does the end of a
    // trackpad's scroll.
    model_.setScrolling(event->phase() == Qt::ScrollBegin || event->phase() == Qt::ScrollUpdate ||
                        event->phase() == Qt::ScrollMomentum);
    model_.propose(model_.valueMovedBy(notches));
    // An accepted event goes no further, so a scroll area around the slider stays still.
    event->accept();
    changed();
}

void ZelSlider::keyPressEvent(QKeyEvent* event) {
    // Left and Right follow the direction on screen: when reversed, the fill grows leftwards and
    // Right lowers the value. Up and Down raise and lower it either way.
    const double towardsRight = model_.isReversed() ? -1 : 1;
    switch (event->key()) {
        case Qt::Key_Right: model_.propose(model_.valueMovedBy(towardsRight)); break;
        case Qt::Key_Left: model_.propose(model_.valueMovedBy(-towardsRight)); break;
        case Qt::Key_Up: model_.propose(model_.valueMovedBy(1)); break;
        case Qt::Key_Down: model_.propose(model_.valueMovedBy(-1)); break;
        case Qt::Key_Home: model_.propose(model_.bounds().lower); break;
        case Qt::Key_End: model_.propose(model_.bounds().upper); break;
        // Other keys go to the base class and skip changed(), since the model was not touched.
        default: return QWidget::keyPressEvent(event);
    }
    changed();
}

void ZelSlider::enterEvent(QEnterEvent*) {
    model_.setHovered(true, ContinuousClock::now());
    changed();
}

void ZelSlider::leaveEvent(QEvent*) {
    model_.setHovered(false, ContinuousClock::now());
    // The end of a scroll may reach another widget once the pointer has left, so the state is
    // cleared here.
    model_.setScrolling(false);
    changed();
}

// The label row is in no layout, so it is stretched over the bar by hand at every resize.
void ZelSlider::resizeEvent(QResizeEvent*) { labelRow_->setGeometry(rect()); }

}  // namespace vell
