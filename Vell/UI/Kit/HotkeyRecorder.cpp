/*
 * Draws the two-part control that records a hotkey and ties it to its model. A click on either
 * segment goes to the model, which holds the recording state; the model's change comes back
 * through the event queue to refresh(), which copies title, symbol, highlight and help text onto
 * the segments, and these paint themselves from the copies. The reserved alert follows the same
 * path: refresh() opens it when the model asks for it, and closing it clears both isAlertShown_
 * and the model's flag.
 */
#include "Vell/UI/Kit/HotkeyRecorder.h"

#include "Platform/AppKit/Alert.h"
#include "Platform/AppKit/SystemSymbolImage.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LabelColour.h"
#include "Vell/UI/Kit/LocalizedText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>

namespace vell {

namespace {

// A rectangle rounded on one side only: the left corners for the leading segment, the right ones for the trailing.
QPainterPath segmentShape(const QRectF& bounds, HotkeyRecorderSegment::Segment segment) {
    const double radius = HotkeyRecorderSegment::kCornerRadius;
    QPainterPath rounded;
    rounded.addRoundedRect(bounds, radius, radius);
    QPainterPath squareSide;
    // The plain rectangle covers the inner half and squares the two corners at the seam: for a
    // trailing segment 24 wide it runs from x 0 to 12.
    squareSide.addRect(segment == HotkeyRecorderSegment::Segment::leading
                           ? bounds.adjusted(bounds.width() / 2, 0, 0, 0)
                           : bounds.adjusted(0, 0, -bounds.width() / 2, 0));
    // United into one outline, because two overlapping shapes in one path would cancel out under
    // the path's default odd-even fill.
    return rounded.united(squareSide);
}

}  // namespace

HotkeyRecorderSegment::HotkeyRecorderSegment(Segment segment, QWidget* parent)
    : QAbstractButton(parent), segment_(segment) {
    setObjectName(segment == Segment::leading ? "hotkeyRecorderLeading" : "hotkeyRecorderTrailing");
    // Focus comes by Tab and not by a click.
    setFocusPolicy(Qt::TabFocus);
}

void HotkeyRecorderSegment::setHighlighted(bool isHighlighted) {
    isHighlighted_ = isHighlighted;
    update();
}

// Keeps the pointer and no copy, so the name must outlive its use here; the model passes string
// literals.
void HotkeyRecorderSegment::setSymbol(const char* name, double padding) {
    symbol_ = name;
    padding_ = padding;
    update();
}

void HotkeyRecorderSegment::paintEvent(QPaintEvent*) {
    const bool dark = isDarkPalette(palette());
    const auto inAppearance = [dark](QColor role) { return labelColors::inAppearance(role, dark); };
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = segmentShape(QRectF(rect()), segment_);
    // The glass, then the hierarchical fill: the stronger (tertiary) or the weaker (quaternary).
    painter.fillPath(shape, inAppearance(labelColors::controlGlass));
    painter.fillPath(shape, inAppearance(isStronglyFilled() ? labelColors::tertiary : labelColors::quaternary));
    const QColor ink = inAppearance(labelColors::primary);
    if (symbol_) {
        // The shorter edge less the inset on both sides: 24 points with a padding of 7.5 leave a
        // symbol of 9.
        const int side = static_cast<int>(std::lround(std::min(width(), height()) - 2 * padding_));
        const QImage image = systemSymbolImage(symbol_, side, ink);
        painter.drawImage(QPointF((width() - side) / 2.0, (height() - side) / 2.0), image);
        return;
    }
    painter.setPen(ink);
    const QString title = fontMetrics().elidedText(text(), Qt::ElideRight, width());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, title);
}

HotkeyRecorder::HotkeyRecorder(std::shared_ptr<Hotkey> hotkey, QWidget* label, EventSystem& events,
                               Keyboard& keyboard, SystemSound& sound, QWidget* parent)
    : QWidget(parent), model_(std::move(hotkey), events, keyboard, sound) {
    setObjectName("HotkeyRecorder");
    auto* control = new QWidget(this);
    control->setObjectName("hotkeyRecorderControl");
    control->setFixedSize(kWidth, kHeight);
    leading_ = new HotkeyRecorderSegment(HotkeyRecorderSegment::Segment::leading, control);
    // A bare button has no size of its own to ask for: the control's height, or it would get none.
    leading_->setFixedHeight(kHeight);
    trailing_ = new HotkeyRecorderSegment(HotkeyRecorderSegment::Segment::trailing, control);
    trailing_->setFixedSize(kHeight, kHeight);
    auto* segments = new QHBoxLayout(control);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(kSeam);
    // The stretch gives the leading segment what the trailing one and the seam leave: 132 - 24 - 1
    // = 107 points.
    segments->addWidget(leading_, 1);
    segments->addWidget(trailing_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    if (label) row->addWidget(label);
    row->addStretch(1);
    row->addWidget(control, 0, Qt::AlignVCenter);
    connect(leading_, &QAbstractButton::clicked, this, [this] { model_.toggleRecording(); });
    connect(trailing_, &QAbstractButton::clicked, this, [this] { model_.runTrailingAction(); });
    // Queued, because a direct call could run in the middle of setKeyCombination, with the new
    // combination stored but no listener yet, and show the help text of an unregistered hotkey.
    // Posting to this control also drops the call if the control is gone by then. The subscription
    // is the last member, so it ends before the model, whose destructor may still send a change.
    modelChanges_ = model_.changes().sink([this](std::monostate) {
        QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
    });
    // The first state is read here, since the sink serves later changes.
    refresh();
}

void HotkeyRecorder::refresh() {
    const HotkeyRecorderModel::LeadingTitle title = model_.leadingTitle();
    leading_->setText(title.isLocalized ? localizedText(title.text) : QString::fromStdString(title.text));
    leading_->setHighlighted(model_.isRecording());
    const HotkeyRecorderModel::TrailingSegment trailing = model_.trailingSegment();
    trailing_->setSymbol(trailing.symbol, trailing.padding);
    trailing_->setAccessibleName(QString::fromUtf8(trailing.accessibilityLabel));
    leading_->setToolTip(model_.isUnregistered() ? localizedText("This hotkey is not registered, so it does nothing.")
                                                 : QString());
    // Other changes can refresh the control while the alert is open; the flag keeps them from
    // opening a second one.
    if (model_.isPresentingSystemReservedError() && !isAlertShown_) presentSystemReservedError();
}

// On the control's window, which it blocks alone; closing it in any way ends the model's alert.
void HotkeyRecorder::presentSystemReservedError() {
    isAlertShown_ = true;
    Alert alert;
    alert.messageText = localizedText("Hotkey is reserved by macOS").toStdString();
    alert.addButton(localizedText("OK").toStdString());
    // The control may be destroyed while the sheet is open, so the handler holds it weakly and
    // does nothing once it is gone.
    alert.beginSheetModal(*window(), [recorder = QPointer<HotkeyRecorder>(this)](ModalResponse) {
        if (!recorder) return;
        recorder->isAlertShown_ = false;
        recorder->model_.dismissSystemReservedError();
    });
}

}  // namespace vell
