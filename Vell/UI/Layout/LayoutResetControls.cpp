/*
 * Builds the reset section's widgets once and afterwards changes only how they look: visibility,
 * text, size, colour and whether the button is enabled. Clicks go to the model, the host's two
 * inputs are passed on to it, and each change the model reports comes back through update(), which
 * redraws from the model's state. The constructor makes the widgets before the first update(),
 * which uses them without null checks.
 */
#include "Vell/UI/Layout/LayoutResetControls.h"

#include "Platform/Bundle/LocalizedFormat.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LabelColour.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SettingsTexts.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelMetrics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vell {

namespace {

constexpr int kSpinnerSide = 16;

// Source text of a button's label, translated where the button is made. The return after the
// switch serves a value outside the enumeration.
const char* targetTitle(LayoutResetTarget target) {
    switch (target) {
    case LayoutResetTarget::visible: return "Visible";
    case LayoutResetTarget::hidden: return "Hidden";
    case LayoutResetTarget::alwaysHidden: return "Always Hidden";
    }
    return "";
}

const char* targetName(LayoutResetTarget target) {
    switch (target) {
    case LayoutResetTarget::visible: return "resetTarget.visible";
    case LayoutResetTarget::hidden: return "resetTarget.hidden";
    case LayoutResetTarget::alwaysHidden: return "resetTarget.alwaysHidden";
    }
    return "";
}

}  // namespace

LayoutResetControls::LayoutResetControls(LayoutResetControlsDependencies dependencies, LayoutResetControlsInputs inputs,
                                         QWidget* parent)
    : ZelSection(true, nullptr, nullptr, parent), model_(LayoutResetControlsModel::make(std::move(dependencies))) {
    setObjectName("layoutResetControls");
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(makeControlRow());
    stack->addWidget(makeTargetChoice());
    statusLine_ = makeSettingsText({}, sharedFonts::footnote(), labelColors::secondary);
    statusLine_->setObjectName("layoutResetStatus");
    // An error's description is shown as written, never read as markup.
    statusLine_->setTextFormat(Qt::PlainText);
    statusLine_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    stack->addWidget(statusLine_);
    addRow(content);
    // The present values go in before the model is observed, so these calls do not redraw yet; the
    // update() at the end shows them.
    model_->setControlItemsDisabled(inputs.controlItemsMissing.get());
    model_->setAlwaysHiddenEnabled(inputs.alwaysHiddenEnabled.get());
    // The model can outlive this section while a reset runs, so the subscription is held by the
    // section and ends with it.
    subscriptions_.add(model_->observe([this] { update(); }));
    // This observer gets no value and reads the property again. The capture binds to the host's
    // property itself, not to the inputs parameter, which is gone once the constructor returns.
    subscriptions_.add(inputs.controlItemsMissing.observe(
        [this, &missing = inputs.controlItemsMissing] { model_->setControlItemsDisabled(missing.get()); }));
    subscriptions_.add(
        inputs.alwaysHiddenEnabled.observe([this](bool enabled) { model_->setAlwaysHiddenEnabled(enabled); }));
    update();
}

QWidget* LayoutResetControls::makeControlRow() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(zelMetrics::kGroupSpacing);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(zelMetrics::kTightSpacing);
    auto* title = new QLabel(localizedText("Reset menu bar layout"));
    title->setFont(sharedFonts::semiboldHeadline());
    texts->addWidget(title);
    // The sentence is translated with its %@ still in place and the name is put in afterwards, so
    // a translation can place the name where its grammar needs it.
    texts->addWidget(makeSettingsText(
        QString::fromStdString(formatLocalized(
            localizedText("Resets dividers and moves every movable item except the %@ icon to the selected section.")
                .toStdString(),
            settingsAppName())),
        sharedFonts::footnote(), labelColors::secondary));
    layout->addLayout(texts, 1);
    layout->addSpacing(zelMetrics::kGroupSpacing);

    resetButton_ = new QPushButton(localizedText("Reset Layout…"));
    resetButton_->setObjectName("resetLayoutButton");
    auto* inside = new QHBoxLayout(resetButton_);
    inside->setContentsMargins(0, 0, 0, 0);
    spinner_ = new QProgressBar;
    spinner_->setObjectName("resetLayoutSpinner");
    // A minimum and maximum of 0 make Qt show a busy indicator instead of a percentage.
    spinner_->setRange(0, 0);
    spinner_->setTextVisible(false);
    spinner_->setFixedSize(kSpinnerSide, kSpinnerSide);
    inside->addWidget(spinner_, 0, Qt::AlignCenter);
    connect(resetButton_, &QPushButton::clicked, this, [this] { model_->chooseTarget(); });
    layout->addWidget(resetButton_, 0, Qt::AlignTop);
    return row;
}

QWidget* LayoutResetControls::makeTargetChoice() {
    targetChoice_ = new QWidget;
    targetChoice_->setObjectName("layoutResetChoice");
    auto* stack = new QVBoxLayout(targetChoice_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(zelMetrics::kControlSpacing);
    stack->addWidget(makeSettingsText(localizedText("Choose where to move the menu bar items:"),
                                      sharedFonts::footnote(), labelColors::secondary));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(zelMetrics::kControlSpacing);
    buttons->addStretch();
    // A button is made for each target, offered now or not; update() hides those that are not, so
    // enabling the always-hidden section later needs no new widget.
    for (const LayoutResetTarget target :
         {LayoutResetTarget::visible, LayoutResetTarget::hidden, LayoutResetTarget::alwaysHidden}) {
        auto* button = new QPushButton(localizedText(targetTitle(target)));
        button->setObjectName(targetName(target));
        connect(button, &QPushButton::clicked, this, [this, target] { model_->performReset(target); });
        targetButtons_.emplace(target, button);
        buttons->addWidget(button);
    }
    cancelButton_ = new QPushButton(localizedText("Cancel"));
    cancelButton_->setObjectName("resetTarget.cancel");
    connect(cancelButton_, &QPushButton::clicked, this, [this] { model_->cancelChoice(); });
    buttons->addWidget(cancelButton_);
    buttons->addStretch();
    stack->addLayout(buttons);
    return targetChoice_;
}

void LayoutResetControls::update() {
    const LayoutResetControlsModel& model = *model_;
    const bool resetting = model.isResettingLayout();
    // The spinner stands where the label was, and the button keeps the size its label gave it in the font it has
    // now, which its form gave it after it was made.
    if (resetting && !resetButton_->text().isEmpty()) {
        // The size hint must be read before the text is cleared below. A second update() during
        // the same reset finds the text empty and skips this; otherwise the button would take the
        // size of an empty label.
        resetButton_->setFixedSize(resetButton_->sizeHint());
    } else if (!resetting) {
        // setFixedSize() set both limits, so both are lifted for the button to follow its label
        // again.
        resetButton_->setMinimumSize(0, 0);
        resetButton_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    resetButton_->setText(resetting ? QString() : localizedText("Reset Layout…"));
    spinner_->setVisible(resetting);
    resetButton_->setEnabled(model.canChooseTarget());

    targetChoice_->setVisible(model.isConfirmingReset());
    const std::vector<LayoutResetTarget> offered = model.offeredTargets();
    for (const auto& [target, button] : targetButtons_) {
        button->setVisible(std::ranges::find(offered, target) != offered.end());
    }

    const std::optional<LayoutResetStatus>& status = model.resetStatus();
    statusLine_->setVisible(status.has_value());
    // Without a status there is nothing to dereference; the hidden line keeps its old text until
    // the next status replaces it.
    if (!status) return;
    statusLine_->setText(QString::fromStdString(message(*status)));
    // The colour is set with each status, so a success after a failure goes back to the secondary
    // colour.
    setLabelColour(*statusLine_, isWarning(*status) ? labelColors::destructive : labelColors::secondary);
}

}  // namespace vell
