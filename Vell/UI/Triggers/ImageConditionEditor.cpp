/*
 * Builds the editor for a condition that compares a watched item's image with a captured
 * reference, and keeps it in step with the condition. The choice of item or comparison writes
 * through the model's bindings and then calls `refresh`, which rereads the state and updates the
 * widgets. A change of the shared capture flag updates the button and the item picker alone. The
 * comparison picker, button and help text live as long as the editor, while the item picker and
 * the preview or status are replaced when needed.
 */
#include "Vell/UI/Triggers/ImageConditionEditor.h"

#include "Vell/UI/Kit/AppearanceStyleSheet.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LabelColour.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SettingsGlassButtonStyle.h"
#include "Vell/UI/Kit/SettingsTexts.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelMetrics.h"
#include "Vell/UI/Kit/ZelPicker.h"
#include "Vell/UI/Triggers/ConditionPayloadAccess.h"
#include "Vell/UI/Triggers/ImageConditionFields.h"
#include "Vell/UI/Triggers/ReferenceIconPreview.h"
#include "Vell/UI/Triggers/WatchedItemPicker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vell {

namespace {

// The well the captured reference icon stands in: the quaternary fill of the window's appearance.
QString referenceIconWell(bool dark) {
    return QString("QLabel { background: %1; border-radius: %2px; }")
        .arg(styleSheetColour(labelColors::inAppearance(labelColors::quaternary, dark)))
        .arg(zelMetrics::kSmallRadius);
}

// The preview's frame: the picture fitted in 32 × 22 points, padded 4 on every edge.
constexpr QSize kPreviewFit{32, 22};
constexpr int kPreviewPadding = 4;

std::optional<QImage> storedPreview(const TriggerCondition& condition) {
    const std::optional<std::vector<std::uint8_t>> data =
        payloadField(condition, &conditions::ImageChanged::referenceImageData);
    // Without image data there is nothing to decode; `showReference` then shows a status text in
    // place of the picture.
    if (!data) return std::nullopt;
    return referenceIconPreview(*data);
}

QWidget* makePreview(const QImage& picture) {
    auto* preview = new QWidget;
    preview->setObjectName("referencePreview");
    auto* row = new QHBoxLayout(preview);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(zelMetrics::kControlSpacing);
    row->addWidget(makeSettingsText(localizedText("Reference"), sharedFonts::caption(), labelColors::secondary));
    auto* icon = new QLabel;
    icon->setObjectName("referenceIcon");
    icon->setAccessibleName(localizedText("Captured reference icon"));
    // The fixed size is 32 + 2 × 4 by 22 + 2 × 4, so 40 × 30 points.
    icon->setFixedSize(kPreviewFit + QSize(2 * kPreviewPadding, 2 * kPreviewPadding));
    icon->setAlignment(Qt::AlignCenter);
    followAppearanceInStyleSheet(*icon, referenceIconWell);
    // Scaling is done in device pixels to stay sharp: at a ratio of 2 the fit is 64 × 44, and a
    // square picture becomes 44 × 44 pixels.
    const qreal scale = icon->devicePixelRatioF();
    QPixmap fitted = QPixmap::fromImage(
        picture.scaled(kPreviewFit * scale, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // Tells Qt that those pixels are dense, so the 44 × 44 picture is drawn at 22 × 22 points
    // instead of overrunning the frame.
    fitted.setDevicePixelRatio(scale);
    icon->setPixmap(fitted);
    row->addWidget(icon);
    return preview;
}

QLabel* makeStatus(const TriggerCondition& condition) {
    const ImageReferenceStatus status = referenceStatus(condition);
    const QColor colour =
        status == ImageReferenceStatus::capturedWithoutPreview ? labelColors::green : labelColors::secondary;
    QLabel* label = makeSettingsText(QString::fromStdString(statusText(status)), sharedFonts::caption(), colour);
    label->setObjectName("referenceStatus");
    // Beside the button it wraps in a narrow card rather than being cut.
    label->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    return label;
}

}  // namespace

// The condition binding is copied into `model_` and then moved into `condition_`. Members are
// initialised in the order of their declaration, so `model_` has to be declared first.
ImageConditionEditor::ImageConditionEditor(ViewBinding<TriggerCondition> condition,
                                           std::vector<TriggerItemOption> itemOptions,
                                           ReferenceCapture captureReference,
                                           std::shared_ptr<Observable<bool>> isCapturing, QWidget* parent)
    : QWidget(parent),
      model_(condition, std::move(captureReference), std::move(isCapturing)),
      condition_(std::move(condition)),
      itemOptions_(std::move(itemOptions)),
      layout_(new QVBoxLayout(this)) {
    setObjectName("imageConditionEditor");
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(zelMetrics::kControlSpacing);
    std::vector<ZelPickerOption<ImageComparisonMode>> modes;
    for (const ImageComparisonMode mode : kAllImageComparisonModes) modes.push_back({title(mode), {}, mode});
    ViewBinding<ImageComparisonMode> comparison = model_.comparison();
    // The model's setter is wrapped so that a choice also refreshes the help text and the
    // reference, which depend on the mode.
    comparison_ = ZelPicker::make<ImageComparisonMode>(
        localizedText("Comparison"),
        {comparison.get, [this, set = comparison.set](ImageComparisonMode mode) {
             set(mode);
             refresh(itemOptions_);
         }},
        std::move(modes));
    comparison_->setObjectName("comparisonPicker");
    layout_->addWidget(comparison_);

    auto* captureLine = new QWidget;
    captureRow_ = new QHBoxLayout(captureLine);
    captureRow_->setContentsMargins(0, 0, 0, 0);
    captureRow_->setSpacing(zelMetrics::kGroupSpacing);
    capture_ = new QPushButton;
    capture_->setObjectName("captureReferenceButton");
    SettingsGlassButtonStyle::apply(*capture_);
    connect(capture_, &QPushButton::clicked, this, [this] { model_.captureReference(); });
    captureRow_->addWidget(capture_);
    captureRow_->addStretch(1);
    layout_->addWidget(captureLine);

    help_ = makeSettingsText({}, sharedFonts::caption(), labelColors::secondary);
    help_->setObjectName("comparisonHelp");
    layout_->addWidget(help_);

    // The result is held in a member because the callback uses `this`.
    followsCapture_ = model_.isCapturing().observe([this](bool) { showCaptureState(); });
    // Has to run before `showCaptureState`, which dereferences `watchedItem_`.
    rebuildWatchedItem();
    showCaptureState();
    showReference();
}

void ImageConditionEditor::refresh(std::vector<TriggerItemOption> itemOptions) {
    // The picker's entries are built from the options and the watched identifier, so a change in
    // either calls for a new picker; otherwise the present one just shows its choice again.
    if (itemOptions != itemOptions_ || model_.watchedIdentifier() != shownID_) {
        itemOptions_ = std::move(itemOptions);
        rebuildWatchedItem();
    } else {
        watchedItem_->showChosen();
    }
    comparison_->showChosen();
    // Must follow the rebuild, since a new picker starts enabled even while a capture is running.
    showCaptureState();
    showReference();
}

void ImageConditionEditor::rebuildWatchedItem() {
    // Replaced after the choice that asked for it has returned.
    if (watchedItem_) watchedItem_->deleteLater();
    // Remembered so that `refresh` can tell a changed identifier from the one the picker was built
    // for.
    shownID_ = model_.watchedIdentifier();
    ViewBinding<std::string> watched = model_.watchedItem();
    // Choosing another item makes the identifier differ from `shownID_`, so the `refresh` in this
    // setter replaces the very picker that is calling it.
    watchedItem_ = makeWatchedItemPicker({watched.get,
                                          [this, set = watched.set](std::string identifier) {
                                              set(std::move(identifier));
                                              refresh(itemOptions_);
                                          }},
                                         shownID_, itemOptions_);
    // Index 0 keeps the picker above the comparison, whichever widgets are already in the layout.
    layout_->insertWidget(0, watchedItem_);
}

void ImageConditionEditor::showCaptureState() {
    const bool capturing = model_.isCapturing().get();
    capture_->setText(capturing ? localizedText("Capturing\u2026") : localizedText("Capture Reference"));
    capture_->setEnabled(model_.canCapture());
    // Locked during a capture, so the watched item cannot be switched here while its reference is
    // being taken.
    watchedItem_->setEnabled(!capturing);
}

void ImageConditionEditor::showReference() {
    // Read once, so that the help text, preview and status all describe the same condition.
    const TriggerCondition condition = condition_.get();
    help_->setText(QString::fromStdString(comparisonHelpText(comparisonModeOf(condition))));
    // At most one of the two is set. The cast gives the list a single element type.
    for (QWidget* shown : {preview_, static_cast<QWidget*>(status_)}) {
        if (!shown) continue;
        // `deleteLater` waits for the event loop, so the old widget is taken out and hidden now;
        // otherwise it would show beside its replacement.
        captureRow_->removeWidget(shown);
        shown->hide();
        shown->deleteLater();
    }
    // Cleared so that the next call does not touch a deleted widget.
    preview_ = nullptr;
    status_ = nullptr;
    if (const std::optional<QImage> picture = storedPreview(condition)) {
        preview_ = makePreview(*picture);
        // Added after the stretch, so it stands at the trailing edge, opposite the button.
        captureRow_->addWidget(preview_);
    } else {
        status_ = makeStatus(condition);
        captureRow_->addWidget(status_);
    }
}

}  // namespace vell
