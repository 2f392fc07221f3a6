/*
 * Shows one menu bar item in a layout bar, sized to its picture, or to its clamped bounds without
 * one, and turns mouse input into a drag or a click. Changes of the picture, the icon preference
 * and the controlled triggers arrive through observations and end in a repaint; the first two can
 * also make the container lay itself out again. A press clears the drag flag, the first move with
 * the left button sets it and tries the move gate, and the release reads it to tell a click from a
 * drag.
 */
#include "Vell/UI/Layout/LayoutBarItemView.h"

#include "Platform/AppKit/QtImage.h"
#include "Vell/UI/Kit/CustomTooltipController.h"
#include "Vell/UI/Layout/LayoutBarContainer.h"
#include "Vell/UI/Layout/LayoutBarItemSource.h"
#include "Vell/UI/Layout/LayoutBarItemTooltip.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace vell {

LayoutBarItemView::LayoutBarItemView(const LayoutBarItemSource& source, MenuBarItem item, QWidget* parent)
    : LayoutBarArrangedWidget(parent), source_(source), item_(std::move(item)) {
    setAcceptDrops(false);
    adoptAppIcon();
    setCachedImage(source_.itemImage(item_));
    // Judged by the displays as they are now. The move gate can later enable an unidentified slot
    // that starts out disabled here.
    isEnabled = item_.isMovable(source_.displayBounds());
    imageObservation_ = source_.observeCapturedImage(
        item_.tag, [this](const std::optional<CapturedImage>& image) { applyCapturedImage(image); });
    appIconObservation_ = source_.alwaysUseAppIcon().publisher().sink([this](bool on) { applyAppIconPreference(on); });
    triggerObservation_ =
        source_.controlledIdentifiers().observe([this](const std::set<std::string>&) { followTriggers(); });
    // Reads the set from the source rather than from an argument, so this call gives the
    // accessibility description its initial state.
    followTriggers();
}

// The bolt is drawn, not a view of its own: the item's view tells accessibility what it says.
void LayoutBarItemView::followTriggers() {
    setAccessibleDescription(isControlledByTrigger() ? QString::fromStdString(triggerBadge().accessibilityDescription)
                                                     : QString());
    update();
}

// The tooltip goes with the view.
LayoutBarItemView::~LayoutBarItemView() { cancelTooltip(); }

// Position is left out on purpose of the comparison: an item that only moved is still the same. A
// source PID that becomes known, or a new size or title, makes it a different one.
bool LayoutBarItemView::showsSameItem(const MenuBarItem& shown, const MenuBarItem& item) {
    return shown.windowID == item.windowID && shown.tag == item.tag && shown.ownerPID == item.ownerPID &&
           shown.sourcePID == item.sourcePID && shown.bounds.size.width == item.bounds.size.width &&
           shown.bounds.size.height == item.bounds.size.height && shown.title == item.title;
}

// In points. A picture of 44 by 36 pixels at scale 2 gives 22 by 18. Without a usable picture the
// bounds decide, so 8 by 22 becomes 14 by 22, and 300 by 16 becomes 240 by 18.
QSize LayoutBarItemView::frameSize(const MenuBarItem& item, const std::optional<CapturedImage>& image) {
    if (image && image->cgImage && image->scale > 0) {
        return QSize(static_cast<int>(std::lround(image->cgImage->width() / image->scale)),
                     static_cast<int>(std::lround(image->cgImage->height() / image->scale)));
    }
    const double width = std::clamp(item.bounds.size.width, 14.0, 240.0);
    const double height = std::max(item.bounds.size.height, 18.0);
    return QSize(static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)));
}

bool LayoutBarItemView::samePicture(const std::optional<CapturedImage>& a, const std::optional<CapturedImage>& b) {
    if (!a || !b) return !a && !b;
    if (a->scale != b->scale) return false;
    // The same image object, or none on both sides, is settled here without reading pixels.
    if (a->cgImage == b->cgImage) return true;
    if (!a->cgImage || !b->cgImage) return false;
    const CGImage& first = *a->cgImage;
    const CGImage& second = *b->cgImage;
    if (first.width() != second.width() || first.height() != second.height()) return false;
    const auto bytes = first.data();
    const auto others = second.data();
    // Sizes are compared first, which keeps memcmp within both buffers.
    return bytes.size() == others.size() && std::memcmp(bytes.data(), others.data(), bytes.size()) == 0;
}

// A slot whose tag doesn't tell which application it belongs to and whose source process is
// unknown. It gets no application icon and is what the move gate tries to identify.
bool LayoutBarItemView::isUnidentifiedControlCenterSlot(const MenuBarItem& item) {
    return item.tag.isMovable() && item.tag.isControlCenterGenericItem() && !item.sourcePID;
}

// A picture that equals the one applied changes nothing; one that arrives while a drag holds the bar is dropped
// and not remembered, so the next one is compared with what is shown.
void LayoutBarItemView::applyCapturedImage(const std::optional<CapturedImage>& image) {
    // Until something has been applied nothing is remembered, so the first delivery gets past this
    // check even when it brings no picture.
    if (lastAppliedImage_ && samePicture(*lastAppliedImage_, image)) return;
    if (const LayoutBarContainer* container = containerSuperview(); container && !container->canSetArrangedViews()) {
        return;
    }
    lastAppliedImage_ = image;
    setCachedImage(image);
}

void LayoutBarItemView::setCachedImage(std::optional<CapturedImage> image) {
    const QSize oldSize = frameSize(item_, cachedImage_);
    cachedImage_ = std::move(image);
    cachedPicture_ = cachedImage_ && cachedImage_->cgImage ? qImageOf(*cachedImage_->cgImage) : QImage();
    const QSize newSize = frameSize(item_, cachedImage_);
    // The view takes its new size before the container runs its pass, because that pass places
    // views edge to edge by their sizes.
    resize(newSize);
    if (newSize != oldSize) relayOutContainerUnanimated();
    update();
}

void LayoutBarItemView::applyAppIconPreference(bool useAppIcon) {
    // The value only filters out repeats; painting reads the preference from the source again
    // through usesPlaceholder.
    if (lastAppIconPreference_ == useAppIcon) return;
    lastAppIconPreference_ = useAppIcon;
    resize(frameSize(item_, cachedImage_));
    relayOutContainerUnanimated();
    update();
}

void LayoutBarItemView::relayOutContainerUnanimated() {
    LayoutBarContainer* container = containerSuperview();
    // A view not among the arranged ones, as during its own construction, has no place in the row
    // to update.
    if (!container || !container->indexOf(*this)) return;
    container->shouldAnimateNextLayoutPass = false;
    container->layoutArrangedViews();
}

bool LayoutBarItemView::usesPlaceholder() const {
    if (!cachedImage_) return true;
    // With the preference on, an item without an application icon still keeps its picture.
    return source_.alwaysUseAppIcon().get() && source_.fallbackIcon(item_) != nullptr;
}

bool LayoutBarItemView::isControlledByTrigger() const {
    const std::string identifier = item_.tag.tagIdentifier();
    return !identifier.empty() && source_.controlledIdentifiers().get().contains(identifier);
}

double LayoutBarItemView::opacity() const {
    // Comes before the disabled state, so a disabled item controlled by a trigger is drawn at
    // 0.45, not 0.67.
    if (isDraggingPlaceholder() || isControlledByTrigger()) return 0.45;
    return isEnabled ? 1.0 : 0.67;
}

QString LayoutBarItemView::tooltipText() const {
    return layoutBarItemTooltipText(item_.displayName(source_.workspace()), source_.placingTrigger(item_.tag.tagIdentifier()));
}

// Made on first use, so a view never hovered over has no controller. The name given here is
// replaced by the full text at every enter.
CustomTooltipController& LayoutBarItemView::tooltipController() {
    if (!tooltipController_) {
        tooltipController_ = std::make_unique<CustomTooltipController>(*this, item_.displayName(source_.workspace()), source_.screens());
    }
    return *tooltipController_;
}

void LayoutBarItemView::enterEvent(QEnterEvent* event) {
    LayoutBarArrangedWidget::enterEvent(event);
    tooltipController().setText(tooltipText().toStdString());
    tooltipController().scheduleShow(source_.tooltipDelay());
}

void LayoutBarItemView::leaveEvent(QEvent* event) {
    LayoutBarArrangedWidget::leaveEvent(event);
    cancelTooltip();
}

void LayoutBarItemView::cancelTooltip() {
    if (tooltipController_) tooltipController_->cancel();
}

void LayoutBarItemView::mousePressEvent(QMouseEvent* event) {
    // Cleared at the press as well as at the release, so a flag left by a drag whose release never
    // reached this view can't swallow the next click.
    didBeginDraggingForCurrentClick_ = false;
    LayoutBarArrangedWidget::mousePressEvent(event);
    cancelTooltip();
}

// No distance of its own: the first drag event starts the drag, unless a drag already holds the bar or the move
// gate refuses it.
void LayoutBarItemView::mouseMoveEvent(QMouseEvent* event) {
    LayoutBarArrangedWidget::mouseMoveEvent(event);
    if (!(event->buttons() & Qt::LeftButton)) return;
    // Set before the gate is asked, so that a refused drag doesn't activate the item when the
    // button is released.
    didBeginDraggingForCurrentClick_ = true;
    cancelTooltip();
    // The container is checked first; otherwise the gate could run its lookup and show an alert
    // for a drag that can't start anyway.
    if (!isInLiveContainer() || !runMoveGate()) return;
    beginDrag(*event, dragContents());
}

QPixmap LayoutBarItemView::dragContents() {
    // The second test covers a captured image without pixel data, which isn't a placeholder case
    // but leaves nothing to draw.
    if (usesPlaceholder() || cachedPicture_.isNull()) return grab();
    QPixmap picture = QPixmap::fromImage(cachedPicture_);
    // Keeps the dragged picture the size of the view: 44 pixels at scale 2 span 22 points.
    // cachedImage_ is set here, since usesPlaceholder is true without it.
    picture.setDevicePixelRatio(cachedImage_->scale);
    return picture;
}

void LayoutBarItemView::mouseReleaseEvent(QMouseEvent* event) {
    LayoutBarArrangedWidget::mouseReleaseEvent(event);
    const bool dragged = std::exchange(didBeginDraggingForCurrentClick_, false);
    // A release outside the view does nothing, so a click can be abandoned by moving off it.
    if (event->button() == Qt::LeftButton && !dragged && rect().contains(event->position().toPoint())) {
        source_.activateItem(item_);
    }
}

}  // namespace vell
