/*
 * Draws a gradient as a bar with draggable handles and turns mouse and key input into calls on the
 * model, which owns the selection and writes the gradient. Painting and hit testing read the model
 * afresh, so the bar keeps no copy of the stops. A press is only remembered; the move or release
 * after it decides between drag, selection and new stop. Selection changes come back through one
 * callback, which switches the key monitors and ties the shared colour panel to the selected stop.
 * The links to the panel must be dropped before the panel is closed, or its closing would clear
 * the new selection.
 */
#include "Vell/UI/Kit/ZelGradientPicker.h"

#include "Platform/AppKit/ColorPanel.h"
#include "Platform/AppKit/QtColor.h"
#include "Platform/Events/EventSystem.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LabelColour.h"
#include "Vell/UI/Kit/LocalEventMonitor.h"
#include "Vell/UI/Kit/OnWindowChange.h"
#include "Vell/UI/Kit/ZelControlRow.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QGraphicsEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace vell {

namespace {

constexpr std::uint16_t kDeleteKeyCode = 51;
constexpr std::uint16_t kEscapeKeyCode = 53;
constexpr double kBarRadius = 6;
constexpr double kBarInset = 2;
constexpr double kDragMinimum = 2;
constexpr double kDisabledOpacity = 0.5;
constexpr double kShadowOpacity = 0.33;
constexpr int kShadowRadius = 2;
// How far ahead a drag's end is foreseen from its speed.
constexpr double kDragForesightSeconds = 0.25;
constexpr QColor kSelectedHandleBorder{255, 255, 255, 128};

// The handle layer lies half a handle in from each end of the bar.
constexpr double kLayerInset = ZelGradientPickerBar::kHandleWidth / 2.0;

// A null widget fails each cast and counts as no text entry, so with nothing focused the picker
// still takes its keys.
bool isTextEntry(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

// A positive `grow` widens the capsule on every side and a negative one shrinks it: 2 makes the
// 10-point handle 14 wide for the halo, and -0.5 makes it 9 wide, so that a 1-point pen centred on
// the line stays inside the handle.
QPainterPath handleShape(QPointF centre, double grow = 0) {
    QPainterPath capsule;
    const QRectF frame(centre.x() - kLayerInset - grow, centre.y() - ZelGradientPickerBar::kHeight / 2.0 - grow,
                       ZelGradientPickerBar::kHandleWidth + 2 * grow, ZelGradientPickerBar::kHeight + 2 * grow);
    capsule.addRoundedRect(frame, frame.width() / 2, frame.width() / 2);
    return capsule;
}

// The bar, or with `inset` the line of its border drawn inside its edge.
QPainterPath barShape(double inset = 0) {
    // The bar is 20 high, from y 2 to y 22, so the 24-high handles stand out above and below it.
    // The corner radius shrinks with the inset to keep the border parallel to the edge: 0.5 gives
    // 5.5.
    QPainterPath bar;
    bar.addRoundedRect(QRectF(0, kBarInset, ZelGradientPickerBar::kWidth, ZelGradientPickerBar::kHeight - 2 * kBarInset)
                           .adjusted(inset, inset, -inset, -inset),
                       kBarRadius - inset, kBarRadius - inset);
    return bar;
}

// Where a click adds a stop: the handle layer, rounded as the bar.
QPainterPath addingArea() {
    QPainterPath area;
    area.addRoundedRect(QRectF(kLayerInset, 0, ZelGradientPickerModel::kLayerWidth, ZelGradientPickerBar::kHeight),
                        kBarRadius, kBarRadius);
    return area;
}

}  // namespace

// The picker's look as one group: the shadow under what it draws, then the whole at its opacity, so that a
// disabled picker shows no shadow through its own fill.
class ZelGradientPickerLook : public QGraphicsEffect {
public:
    explicit ZelGradientPickerLook(QObject* parent) : QGraphicsEffect(parent) {}

    void setOpacity(double opacity) {
        opacity_ = opacity;
        update();
    }

    QRectF boundingRectFor(const QRectF& rect) const override {
        // The blur spreads the shape by its radius on each side; without this margin the shadow
        // would be cut off at the widget's edge.
        return rect.adjusted(-kShadowRadius, -kShadowRadius, kShadowRadius, kShadowRadius);
    }

protected:
    void draw(QPainter* painter) override {
        QPoint offset;
        // The padding gives the pixmap room for the blur, and `offset` says where its top left
        // corner belongs on the device.
        const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
        if (source.isNull()) return;
        QImage shade(source.size(), QImage::Format_ARGB32_Premultiplied);
        shade.fill(Qt::transparent);
        {
            QPainter tint(&shade);
            tint.drawPixmap(0, 0, source);
            // SourceIn keeps the alpha of what is drawn and replaces its colour, which leaves a
            // black silhouette at alpha 84 (255 times 0.33, cut to a whole number).
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(shade.rect(), QColor(0, 0, 0, static_cast<int>(255 * kShadowOpacity)));
        }
        QImage composed(source.size(), QImage::Format_ARGB32_Premultiplied);
        composed.fill(Qt::transparent);
        {
            // A box blur of the shadow's radius: the tinted shape spread evenly over the square around each point.
            QPainter compose(&composed);
            const int side = 2 * kShadowRadius + 1;
            // With a radius of 2 the side is 5, so 25 shifted copies are drawn at 1/25 each and
            // add up to about the full shade where they all overlap.
            compose.setOpacity(1.0 / (side * side));
            for (int dy = -kShadowRadius; dy <= kShadowRadius; ++dy) {
                for (int dx = -kShadowRadius; dx <= kShadowRadius; ++dx) compose.drawImage(dx, dy, shade);
            }
            compose.setOpacity(1);
            compose.drawPixmap(0, 0, source);
        }
        const QTransform transform = painter->worldTransform();
        // The pixmap was taken in device coordinates, so the painter's own transform would move or
        // scale it a second time; it is put back after the drawing.
        painter->setWorldTransform(QTransform());
        painter->setOpacity(opacity_);
        painter->drawImage(offset, composed);
        painter->setWorldTransform(transform);
    }

private:
    double opacity_ = 1;
};

// The key monitors are made before the model's callback is set, because selectionChanged() uses
// both of them.
ZelGradientPickerBar::ZelGradientPickerBar(ZelGradientPickerModel& model, bool supportsOpacity, EventSystem& events,
                                           ColorPanel& panel, QWidget* parent)
    : QWidget(parent), model_(model), supportsOpacity_(supportsOpacity), events_(events), panel_(panel),
      look_(new ZelGradientPickerLook(this)) {
    setObjectName("ZelGradientPicker");
    setFixedSize(kWidth, kHeight);
    setFocusPolicy(Qt::StrongFocus);
    setGraphicsEffect(look_);
    deleteKey_ = &onKeyDown(*this, events, kDeleteKeyCode, false, [this] { return takeKey(&ZelGradientPickerBar::deleteSelectedStop); });
    escapeKey_ = &onKeyDown(*this, events, kEscapeKeyCode, false, [this] { return takeKey(&ZelGradientPickerBar::cancelSelection); });
    model_.onSelectionChange([this](auto from, auto to) { selectionChanged(from, to); });
    onWindowChange(*this, [this](QWidget* window) { watchWindow(window); });
}

ZelGradientPickerBar::~ZelGradientPickerBar() {
    // The model outlives the bar and its callback captures `this`, so it has to be cleared here.
    model_.onSelectionChange(nullptr);
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
}

std::optional<QPointF> ZelGradientPickerBar::handleCentre(std::size_t index) const {
    const ZelGradient gradient = model_.gradient();
    if (index >= gradient.stops.size()) return std::nullopt;
    // Location 0 puts the centre 5 points in from the left, half a handle, so that the first
    // handle lies wholly within the bar's width.
    return QPointF(kLayerInset + gradient.stops[index].location * ZelGradientPickerModel::kLayerWidth, kHeight * 0.5);
}

std::vector<std::size_t> ZelGradientPickerBar::handlesBottomUp() const {
    std::vector<std::size_t> handles(model_.gradient().stops.size());
    for (std::size_t index = 0; index < handles.size(); ++index) handles[index] = index;
    // The model ranks the handle last touched above every location from 0 to 1. Handles at equal
    // locations keep their index order, so the later one lies on top.
    std::stable_sort(handles.begin(), handles.end(),
                     [this](std::size_t left, std::size_t right) { return model_.stackOrder(left) < model_.stackOrder(right); });
    return handles;
}

std::optional<std::size_t> ZelGradientPickerBar::handleAt(QPointF point) const {
    const std::vector<std::size_t> handles = handlesBottomUp();
    // Walking the painting order backwards makes a click on overlapping handles hit the one that
    // is seen on top.
    for (auto handle = handles.rbegin(); handle != handles.rend(); ++handle) {
        if (handleShape(*handleCentre(*handle)).contains(point)) return *handle;
    }
    return std::nullopt;
}

void ZelGradientPickerBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) look_->setOpacity(isEnabled() ? 1 : kDisabledOpacity);
    QWidget::changeEvent(event);
}

// The gradient bar with its border and middle mark, then the handles from the bottom up.
void ZelGradientPickerBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ZelGradient gradient = model_.gradient();
    const QPainterPath bar = barShape();
    QLinearGradient fill(0, 0, kWidth, 0);
    // Qt ignores a colour set outside 0 to 1, so a location beyond the ends is drawn at the
    // nearest end. The stops need not be sorted, since Qt places each by its position.
    for (const auto& stop : gradient.stops) fill.setColorAt(std::clamp(stop.location, 0.0, 1.0), qColorOf(stop.color));
    // A Qt gradient without stops paints black to white, so an empty one is left unfilled.
    if (!gradient.stops.empty()) painter.fillPath(bar, fill);
    const bool dark = isDarkPalette(palette());
    const QColor tertiary = labelColors::inAppearance(labelColors::tertiary, dark);
    painter.setPen(QPen(tertiary, 1));
    painter.drawPath(barShape(0.5));
    painter.fillRect(QRectF(kWidth / 2.0 - 0.5, kHeight / 2.0 - 3, 1, 6), tertiary);
    for (const std::size_t handle : handlesBottomUp()) {
        const QPointF centre = *handleCentre(handle);
        const bool selected = model_.selection() == handle;
        // The halo goes under the capsule, which covers all but a 2-point ring of it.
        if (selected) painter.fillPath(handleShape(centre, 2), labelColors::inAppearance(labelColors::accent, dark));
        const QPainterPath capsule = handleShape(centre);
        painter.fillPath(capsule, qColorOf(gradient.stops[handle].color));
        painter.setPen(
            QPen(selected ? kSelectedHandleBorder : labelColors::inAppearance(labelColors::separator, dark), 1));
        painter.drawPath(handleShape(centre, -0.5));
    }
}

void ZelGradientPickerBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The handle is settled at the press and kept for the whole gesture, so a drag that passes
    // over other handles goes on moving the same one.
    press_ = Press{event->position(), handleAt(event->position()), false, event->position(),
                   static_cast<qint64>(event->timestamp()), 0};
}

void ZelGradientPickerBar::mouseMoveEvent(QMouseEvent* event) {
    // A press on the bar itself never becomes a drag: however far the pointer moves, its release
    // is still judged by where the press began.
    if (!press_ || !press_->handle) return;
    const QPointF point = event->position();
    // The distance counts only until the drag starts; after that the handle follows even back to
    // the starting point.
    if (!press_->dragging && std::hypot(point.x() - press_->at.x(), point.y() - press_->at.y()) < kDragMinimum) return;
    press_->dragging = true;
    const qint64 elapsed = static_cast<qint64>(event->timestamp()) - press_->lastTime;
    // Timestamps are in milliseconds: 3 points in 10 ms is 300 points a second. Two events with
    // the same timestamp keep the earlier speed, which also avoids a division by zero.
    if (elapsed > 0) press_->velocity = (point.x() - press_->lastPoint.x()) * 1000.0 / static_cast<double>(elapsed);
    press_->lastPoint = point;
    press_->lastTime = static_cast<qint64>(event->timestamp());
    const double x = point.x() - kLayerInset;
    const bool commandHeld = hasAny(events_.flagsState(EventSourceStateID::combinedSession), EventFlags::command);
    // At 300 points a second the foreseen end lies 75 points ahead of x; the model turns that
    // distance back into a speed to decide on snapping.
    model_.drag(*press_->handle, x, x + press_->velocity * kDragForesightSeconds, commandHeld);
    update();
}

void ZelGradientPickerBar::mouseReleaseEvent(QMouseEvent* event) {
    if (!press_ || event->button() != Qt::LeftButton) return;
    const Press ended = *press_;
    press_.reset();
    // The moves have already written the new location, so the end of a drag neither selects the
    // handle nor adds a stop.
    if (ended.dragging) return;
    if (ended.handle) {
        model_.toggleSelection(*ended.handle);
    } else if (addingArea().contains(ended.at)) {
        model_.addStop(ended.at.x() - kLayerInset, true);
    }
    update();
}

void ZelGradientPickerBar::mouseDoubleClickEvent(QMouseEvent*) {
    // With no press held, the release that follows a double click does nothing.
    press_.reset();
    model_.distributeStops();
    update();
}

void ZelGradientPickerBar::keyPressEvent(QKeyEvent* event) {
    // The model remembers the last touched handle after the selection is cleared, so Space can
    // select it again. Other keys, and Space before any handle was touched, go to the base class.
    if (event->key() != Qt::Key_Space || !model_.lastUpdated()) return QWidget::keyPressEvent(event);
    model_.toggleSelection(*model_.lastUpdated());
    update();
}

bool ZelGradientPickerBar::keyIsForThisPicker() const {
    const QWidget* keyWindow = QApplication::activeWindow();
    return keyWindow == window() && !isTextEntry(QApplication::focusWidget());
}

bool ZelGradientPickerBar::takeKey(void (ZelGradientPickerBar::*action)()) {
    // True lets the key travel on to whoever has the keyboard; false, after the action, ends it
    // here.
    if (!isEnabled() || !keyIsForThisPicker()) return true;
    (this->*action)();
    update();
    return false;
}

void ZelGradientPickerBar::cancelSelection() {
    // Clearing the selection first drops the links to the panel, so the closing below is not
    // reported back to this picker.
    model_.setSelection(std::nullopt);
    if (panel_.isVisible()) panel_.close();
}

void ZelGradientPickerBar::selectionChanged(std::optional<std::size_t>, std::optional<std::size_t> to) {
    deleteKey_->setEnabled(to.has_value());
    escapeKey_->setEnabled(to.has_value());
    // The old links go before the panel closes: their visibility sink would take that closing for
    // the user's and clear the selection just made.
    panelLink_.clear();
    update();
    if (!to) return;
    if (panel_.isVisible()) panel_.close();
    if (!panel_.isVisible()) panel_.orderFrontRegardless();
    bindColorPanel();
}

void ZelGradientPickerBar::bindColorPanel() {
    const ZelGradient gradient = model_.gradient();
    if (model_.selection() && *model_.selection() < gradient.stops.size()) {
        const CGColor& stopColor = gradient.stops[*model_.selection()].color;
        // The panel gets the stop's colour before the link below exists, so this is not taken for
        // a colour picked by the user.
        if (stopColor != panel_.color()) panel_.setColor(stopColor);
    }
    panelLink_.push_back(panel_.colorValues().sink([this](const CGColor& picked) {
        if (!model_.selection() || !panel_.isVisible()) return;
        model_.colorSelectedStop(picked);
        update();
    }));
    panelLink_.push_back(panel_.visibilityValues().sink([this](bool visible) {
        if (!model_.selection()) return;
        if (!visible) return model_.setSelection(std::nullopt);
        // The panel is shared and may have been set up for another use, so its opacity control is
        // matched to this picker when it is reported visible.
        if (panel_.showsAlpha() != supportsOpacity_) panel_.setShowsAlpha(supportsOpacity_);
    }));
}

// Each window change replaces the watch; hiding the window clears the selection.
void ZelGradientPickerBar::watchWindow(QWidget* window) {
    // A picker moved to another window must stop reacting to the former one. The pointer is null
    // if that window has been destroyed.
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = window;
    if (window) window->installEventFilter(this);
}

bool ZelGradientPickerBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_ && event->type() == QEvent::Hide) model_.setSelection(std::nullopt);
    // The event is only observed; the base class lets it through to the window.
    return QWidget::eventFilter(watched, event);
}

// `bar_` is declared before `title_` and so is initialised first, which the layout call needs, as
// it places the bar. The title is null when `label` is empty.
ZelGradientPicker::ZelGradientPicker(ZelGradientPickerModel& model, bool supportsOpacity, EventSystem& events,
                                     ColorPanel& panel, const QString& label, QWidget* parent)
    : QWidget(parent), bar_(new ZelGradientPickerBar(model, supportsOpacity, events, panel)),
      title_(layOutControlRow(*this, label, bar_)) {}

}  // namespace vell
