/*
 * Builds the Display settings pane as a form of three sections and keeps it current through one
 * method, update(). Changes in the observed settings and in the model ask updating_ for another
 * pass, which copies the state into the existing widgets and rebuilds the per-display rows when
 * what they were built from has changed. Buttons that apply or remove something record a request
 * in the model; the end of a pass presents it as a sheet, and the answer goes back to the model.
 * The built* members remember what the rows show, and the is...Shown_ flags keep a request from
 * being presented twice.
 */
#include "Vell/UI/Settings/DisplaySettingsPane.h"

#include "Platform/AppKit/Alert.h"
#include "Platform/Bundle/LocalizedFormat.h"
#include "Platform/Bundle/StringCatalog.h"
#include "Vell/UI/Kit/AnnotationView.h"
#include "Vell/UI/Kit/AppearanceSymbol.h"
#include "Vell/UI/Kit/DestructiveRole.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SettingsPaneRows.h"
#include "Vell/UI/Kit/SettingsTexts.h"
#include "Vell/UI/Kit/SettingsWarningPill.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelControlRow.h"
#include "Vell/UI/Kit/ZelForm.h"
#include "Vell/UI/Kit/ZelMetrics.h"
#include "Vell/UI/Kit/ZelPicker.h"
#include "Vell/UI/Kit/ZelSection.h"
#include "Vell/UI/Kit/ZelSlider.h"
#include "Vell/UI/Kit/ZelSliderModel.h"
#include "Vell/UI/Settings/DisplayPaneTexts.h"
#include "Vell/UI/Settings/ZelBarConfigurationControls.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vell {

namespace {

using Choice = ConfirmationButton::Choice;
using DisplayInfo = DisplaySettingsPaneModel::DisplayInfo;

constexpr int kResetSymbolSide = 16;

// Created empty, the footnotes under the spacing sliders get their words from the update methods,
// because their text depends on the apply mode.
QLabel* makeFootnote(const std::string& text = {}) {
    QLabel* footnote =
        makeSettingsText(QString::fromStdString(text), sharedFonts::subheadline(), labelColors::secondary);
    // Without this QLabel guesses the format, and a text that happens to look like markup would be
    // rendered as rich text.
    footnote->setTextFormat(Qt::PlainText);
    return footnote;
}

// `control` with `footnote` under it, 2 points below, always shown.
QWidget* withFootnote(QWidget* control, QLabel* footnote) {
    auto* stack = new QWidget;
    auto* layout = new QVBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(zelMetrics::kDescriptionSpacing);
    layout->addWidget(control);
    layout->addWidget(footnote);
    return stack;
}

// A spacing row: the label side at its own size, the slider taking the rest.
QWidget* sliderRow(QWidget* labelSide, ZelSlider* slider) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(labelSide);
    layout->addWidget(slider, 1);
    return row;
}

QWidget* labelledRow(const QString& label, QWidget* control) {
    auto* row = new QWidget;
    layOutControlRow(*row, label, control);
    return row;
}

// The confirmation's answer: the button at the response's place, Cancel when it was closed otherwise.
Choice chosen(const std::vector<ConfirmationButton>& buttons, ModalResponse response) {
    // A response below the first button's value would wrap to a huge index here, so the next line
    // also tests the response itself.
    const auto index = static_cast<std::size_t>(response - kAlertFirstButtonReturn);
    // With three buttons, first + 1 gives index 1, the second button's choice; first + 3 gives
    // index 3, which is not below 3, so it counts as Cancel.
    return response >= kAlertFirstButtonReturn && index < buttons.size() ? buttons[index].choice : Choice::cancel;
}

Alert confirmation(const std::string& title, const std::string& message,
                   const std::vector<ConfirmationButton>& buttons) {
    Alert alert;
    alert.messageText = title;
    alert.informativeText = message;
    // The buttons must be added in list order, because chosen() later finds the answer by position
    // in the same list.
    for (const ConfirmationButton& button : buttons) {
        alert.addButton(button.title, button.role == ConfirmationButton::Role::destructive ? AlertButtonRole::destructive
                                                                                          : AlertButtonRole::normal);
    }
    return alert;
}

}  // namespace

// The model is built from dependencies_, not from the parameter, which has been moved from by
// then; dependencies_ therefore has to be declared before model_ in the class.
DisplaySettingsPane::DisplaySettingsPane(DisplaySettingsPaneDependencies dependencies, QWidget* parent)
    : QWidget(parent),
      dependencies_(std::move(dependencies)),
      model_({dependencies_.displaySettings, dependencies_.profiles, dependencies_.captureCurrentSettings}) {
    setObjectName("displaySettingsPane");
    auto* form = new ZelForm;
    form->addSection(makeGlobalSection());
    form->addSection(makeBehaviourSection());
    // The section is created without rows. update() fills it through rebuildDisplayRows() and
    // hides it while there are no displays.
    displaySection_ = new ZelSection(true, new QLabel(localizedText("Per display")));
    displaySection_->setObjectName("perDisplaySection");
    form->addSection(displaySection_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);

    DisplaySettingsManager& settings = dependencies_.displaySettings;
    // The observed value is ignored because update() reads everything afresh, which lets one
    // generic lambda serve observables of different types.
    const auto updateAgain = [this](const auto&) { updating_.request(); };
    subscriptions_.add(settings.observableConfigurations().observe(updateAgain));
    subscriptions_.add(settings.observableGlobalConfiguration().observe(updateAgain));
    subscriptions_.add(settings.observableKnownDisplays().observe(updateAgain));
    subscriptions_.add(settings.observableConfirmSpacingRelaunch().observe(updateAgain));
    subscriptions_.add(settings.observableSpacingApplyMode().observe(updateAgain));
    model_.setOnChange([this] { updating_.request(); });
    // The first pass comes last: it dereferences widgets the section builders create, and finding
    // displayRows_ still null it builds the per-display rows for the first time.
    update();
}

DisplaySettingsPane::~DisplaySettingsPane() = default;

QWidget* DisplaySettingsPane::makeGlobalSection() {
    auto* section = new ZelSection(true, new QLabel(localizedText("Global")));
    section->setObjectName("globalSection");
    // The hotkey's location switch sits among the template's bar options.
    globalZelBar_ = new ZelBarConfigurationControls(
        model_.globalOptionBindings(), ZelBarConfigurationControls::Context::globalTemplate,
        [this] {
            // The switch is tied to its own setting through subscriptions_, not to the template's
            // bindings, so update() does not touch it.
            QCheckBox* hotkeyLocation =
                makeSettingSwitch("zelBarLocationOnHotkey", localizedText("Show at mouse pointer on hotkey"),
                                  dependencies_.zelBarLocationOnHotkey, subscriptions_);
            return withFootnote(hotkeyLocation, makeFootnote(hotkeyLocationFootnote(settingsAppName())));
        },
        dependencies_.host);
    section->addRow(globalZelBar_);

    // The slider edits the model's global spacing. Its label and footnote are brought up to date
    // in update(), which is why both are kept as members.
    globalSlider_ = makeSpacingSlider("globalSpacingSlider", model_.globalSpacingBinding());
    globalFootnote_ = makeFootnote();
    section->addRow(
        withFootnote(sliderRow(new QLabel(localizedText("Menu bar item spacing")), globalSlider_), globalFootnote_));

    applyToAll_ = new QPushButton(localizedText("Apply to All Displays"));
    applyToAll_->setObjectName("applyToAllDisplaysButton");
    // Asks for the broadcast without carrying it out: the model holds the request until
    // presentGlobalConfirmation() has an answer. update() disables the button while no display
    // differs from the template.
    connect(applyToAll_, &QPushButton::clicked, this, [this] { model_.requestGlobalApply(); });
    section->addRow(described(labelledRow(localizedText("Broadcast"), applyToAll_),
                              localizedText("Apply the global template above to every connected and previously-seen "
                                            "display. Newly connected displays are also seeded from this template.")));
    return section;
}

// Builds the choices that govern how spacing is applied. The pill, the confirm row and the scope
// row are kept as members because update() shows or hides them by mode; the mode picker itself
// stays visible, being the way back to the other mode.
QWidget* DisplaySettingsPane::makeBehaviourSection() {
    DisplaySettingsManager& settings = dependencies_.displaySettings;
    relaunchPill_ = new SettingsWarningPill({
        .title = localizedText("Apps may relaunch"),
        .message = localizedText("Changing menu bar spacing for a display can relaunch apps with menu bar items. "
                                 "Unsaved input, progress, or transient app state may be lost."),
        .systemImage = "exclamationmark.circle.fill",
        .tint = labelColors::accent,
    });
    relaunchPill_->setObjectName("relaunchPill");
    auto* section = new ZelSection(true, nullptr, relaunchPill_);
    section->setObjectName("spacingBehaviourSection");

    // The lambdas capture a reference to the manager itself, so they remain usable after this
    // method returns for as long as the manager lives.
    auto* mode = ZelPicker::make<SpacingApplyMode>(
        localizedText("When applying spacing"),
        ViewBinding<SpacingApplyMode>{[&settings] { return settings.spacingApplyMode(); },
                                      [&settings](SpacingApplyMode chosen) { settings.setSpacingApplyMode(chosen); }},
        {{localized("Apply spacing immediately (restarts menu bar apps)"), {}, SpacingApplyMode::relaunchApps},
         {localized("Wait until next restart (no apps restarted)"), {}, SpacingApplyMode::writeOnly}});
    mode->setObjectName("spacingApplyModePicker");
    section->addRow(described(mode, localizedText("macOS only reads menu bar spacing when a status item's owner starts. "
                                                  "Restarting apps applies the change now; waiting leaves every app "
                                                  "running and the new spacing appears the next time each app starts "
                                                  "(after a restart, or when you reopen it).")));

    QCheckBox* confirm = makeFormSwitch("confirmSpacingRelaunch", localizedText("Confirm before relaunching apps"));
    // The switch and the setting follow each other without looping: setChecked() emits toggled
    // only when the state changes, so a value coming back from the setting that the box already
    // shows goes no further.
    connect(confirm, &QCheckBox::toggled, this, [&settings](bool on) { settings.setConfirmSpacingRelaunch(on); });
    subscriptions_.add(
        settings.observableConfirmSpacingRelaunch().observe([confirm](bool on) { confirm->setChecked(on); }));
    // Sets the starting state directly instead of relying on the observer to report the present
    // value. If this flips the box, toggled writes back the same value that was just read.
    confirm->setChecked(settings.confirmSpacingRelaunch());
    confirmRow_ = described(confirm, QString::fromStdString(formatLocalized(
                                         localized("Before a display change or spacing edit relaunches your menu bar "
                                                   "apps, %@ asks you to confirm. Turn this off to apply spacing "
                                                   "changes and relaunch apps without confirmation."),
                                         settingsAppName())));
    section->addRow(confirmRow_);

    // This choice stands in for the one the confirmation's buttons offer, so update() shows its
    // row only when spacing relaunches apps and the confirmation is turned off.
    auto* scope = ZelPicker::make<SpacingProfileSaveScope>(
        localizedText("Without confirmation, save spacing to"),
        ViewBinding<SpacingProfileSaveScope>{
            [&settings] { return settings.unconfirmedSpacingProfileScope(); },
            [&settings](SpacingProfileSaveScope chosen) { settings.setUnconfirmedSpacingProfileScope(chosen); }},
        {{localized("Active profile"), {}, SpacingProfileSaveScope::activeProfile},
         {localized("All profiles"), {}, SpacingProfileSaveScope::allProfiles}});
    scope->setObjectName("unconfirmedSpacingProfileScopePicker");
    scopeRow_ = described(scope, localizedText("When a profile is active, choose whether spacing changes save to just "
                                               "the active profile or to every profile."));
    section->addRow(scopeRow_);
    return section;
}

// Both spacing sliders come from here and share one range and step. The pane owns the model in
// sliderModels_, while the slider is given a reference to it, so the model has to stay there while
// the slider is in use.
ZelSlider* DisplaySettingsPane::makeSpacingSlider(const char* name, ViewBinding<double> binding) {
    // Each model has its own heap allocation, so the pointer taken here stays valid when
    // sliderModels_ grows for a later slider.
    auto* model = sliderModels_
                      .emplace_back(std::make_unique<ZelSliderModel>(
                          std::move(binding),
                          ZelSliderModel::Range{DisplaySettingsPaneModel::kMinimumSpacing,
                                                DisplaySettingsPaneModel::kMaximumSpacing},
                          DisplaySettingsPaneModel::kSpacingStep))
                      .get();
    // The label starts from the model's value; afterwards the update methods set its text, since
    // the slider is handed a finished string and not the formatting function.
    auto* slider = new ZelSlider(*model, {.valueLabel = spacingValueLabel(model->value())}, dependencies_.host);
    slider->setObjectName(name);
    return slider;
}

// Replaces the whole block of rows for the selected display. It reads the built* members, so
// update() must have stored the new state in them before calling.
void DisplaySettingsPane::rebuildDisplayRows() {
    if (displayRows_) {
        // The old rows are hidden at once but deleted later: deleteLater() waits for the event
        // loop, so a widget among them that is still delivering a signal is not destroyed under
        // its own handler.
        displayRows_->hide();
        displayRows_->deleteLater();
    }
    // Drops the pointers into the old rows before they can dangle. updateDisplayRow() takes a null
    // slider as the sign that there is no row to fill.
    displayRow_ = {};
    displayRows_ = new QWidget;
    displayRows_->setObjectName("perDisplayRows");
    auto* rows = new QVBoxLayout(displayRows_);
    rows->setContentsMargins(0, 0, 0, 0);
    displaySection_->addRow(displayRows_);
    // With no selection an empty container remains. It still counts as built, so update() does not
    // rebuild again until the displays, the selection or the badges change.
    if (!builtSelection_) return;

    std::vector<ZelPickerOption<std::string>> options;
    for (const DisplayInfo& display : builtDisplays_) options.push_back({display.name, {}, display.id});
    // The picker shows the selection the rows were built for, while a choice goes to the model.
    // The two may differ briefly, until the next update() sees the new selection and rebuilds the
    // rows around it.
    auto* picker = ZelPicker::make<std::string>(
        localizedText("Display"),
        ViewBinding<std::string>{[this] { return builtSelection_ ? builtSelection_->id : std::string(); },
                                 [this](std::string id) { model_.selectDisplay(std::move(id)); }},
        std::move(options));
    picker->setObjectName("displayPicker");
    rows->addWidget(picker);
    if (builtBadges_) rows->addWidget(makeBadgeRow(*builtSelection_, *builtBadges_));
    displayRow_.zelBar = new ZelBarConfigurationControls(model_.optionBindings(builtSelection_->id),
                                                         ZelBarConfigurationControls::Context::display, {},
                                                         dependencies_.host);
    rows->addWidget(displayRow_.zelBar);
    rows->addWidget(makeDisplaySpacingRow(*builtSelection_));
}

// The badges are fixed when the row is built and have no update of their own; a change in them
// makes update() rebuild the rows. A display that gains its own settings, for example, gets its
// Custom badge that way.
QWidget* DisplaySettingsPane::makeBadgeRow(const DisplayInfo& display, const DisplaySettingsPaneModel::Badges& badges) {
    auto* row = new QWidget;
    row->setObjectName("displayBadges");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(zelMetrics::kRelatedSpacing);
    auto* name = new QLabel(QString::fromStdString(display.name));
    // A display's name is shown literally, even if it contains characters that would read as
    // markup.
    name->setTextFormat(Qt::PlainText);
    layout->addWidget(name);
    if (badges.isCustom) {
        QLabel* custom = makeSettingsBadge(localizedText("Custom"), sharedFonts::smallText(), labelColors::accent,
                                           labelColors::withOpacity(labelColors::accent, 0.15));
        custom->setObjectName("customBadge");
        custom->setToolTip(
            localizedText("This display has its own settings, which take precedence over the global template above."));
        layout->addWidget(custom);
    }
    if (badges.hasNotch) {
        QLabel* notch = makeSettingsBadge(localizedText("Notch"), sharedFonts::smallText(), labelColors::primary);
        notch->setObjectName("notchBadge");
        layout->addWidget(notch);
    }
    // Removal is offered only for a disconnected display, next to the badge that says so.
    if (badges.isDisconnected) {
        QLabel* disconnected =
            makeSettingsBadge(localizedText("Disconnected"), sharedFonts::smallText(), labelColors::secondary);
        disconnected->setObjectName("disconnectedBadge");
        layout->addWidget(disconnected);
        auto* remove = new QPushButton(localizedText("Remove"));
        remove->setObjectName("removeDisplayButton");
        remove->setFlat(true);
        setDestructiveRole(*remove);
        remove->setToolTip(localizedText("Remove this display and its saved settings from the list. It reappears if "
                                         "you connect it again."));
        // The display is captured by value, so the click refers to the display this row was built
        // for even if builtSelection_ has been replaced since.
        connect(remove, &QPushButton::clicked, this, [this, display] { model_.requestRemoval(display); });
        layout->addWidget(remove);
    }
    layout->addStretch(1);
    return row;
}

// Leaves its widgets in displayRow_ so that updateDisplayRow() can refresh them in place. Apply
// and Reset go through the same request, so both meet the same confirmation and differ only in the
// value they ask for.
QWidget* DisplaySettingsPane::makeDisplaySpacingRow(const DisplayInfo& display) {
    auto* label = new QWidget;
    auto* labelLayout = new QHBoxLayout(label);
    labelLayout->setContentsMargins(0, 0, 0, 0);
    labelLayout->addWidget(new QLabel(localizedText("Menu bar item spacing")));
    displayRow_.apply = new QPushButton(localizedText("Apply"));
    displayRow_.apply->setObjectName("applySpacingButton");
    displayRow_.apply->setToolTip(localizedText("Apply the spacing for this display"));
    // The spacing is read from the model at the click, not captured when the row is built: if the
    // slider has since moved from 0 to 4, the request carries 4.
    connect(displayRow_.apply, &QPushButton::clicked, this,
            [this, display] { model_.requestSpacingApply(display, model_.spacingRow(display.id).current); });
    labelLayout->addWidget(displayRow_.apply);
    displayRow_.reset = new QPushButton;
    displayRow_.reset->setObjectName("resetSpacingButton");
    displayRow_.reset->setFlat(true);
    showButtonSymbol(*displayRow_.reset, "arrow.counterclockwise.circle.fill", labelColors::secondary,
                     kResetSymbolSide);
    displayRow_.reset->setToolTip(localizedText("Reset to the default spacing"));
    // Zero is the default spacing, the value spacingValueLabel() shows as "default".
    connect(displayRow_.reset, &QPushButton::clicked, this,
            [this, display] { model_.requestSpacingApply(display, 0); });
    labelLayout->addWidget(displayRow_.reset);

    displayRow_.slider = makeSpacingSlider("displaySpacingSlider", model_.spacingBinding(display.id));
    displayRow_.footnote = makeFootnote();
    return withFootnote(sliderRow(label, displayRow_.slider), displayRow_.footnote);
}

// Brings every section in line with the settings and the model. It may run any number of times, so
// it changes existing widgets where it can, and it ends with the alerts so that a sheet opens over
// a pane that is already current.
void DisplaySettingsPane::update() {
    DisplaySettingsManager& settings = dependencies_.displaySettings;
    const bool relaunches = settings.spacingApplyMode() == SpacingApplyMode::relaunchApps;
    confirmRow_->setVisible(relaunches);
    // Three cases: waiting for the next restart hides both rows, relaunching with confirmation
    // shows the confirm row alone, and relaunching without confirmation shows both.
    scopeRow_->setVisible(relaunches && !settings.confirmSpacingRelaunch());
    relaunchPill_->setVisible(relaunches);

    // Must precede the reading of globalSpacing() below, so that the label and the slider show the
    // value after the model has caught up with the saved one.
    model_.followSavedGlobalSpacing();
    globalZelBar_->refresh();
    globalSlider_->valueLabel()->setText(spacingValueLabel(model_.globalSpacing()));
    globalSlider_->update();
    globalFootnote_->setText(QString::fromStdString(globalSpacingFootnote(settings.spacingApplyMode())));
    applyToAll_->setEnabled(model_.hasDisplaysDifferingFromTemplate());

    const std::vector<DisplayInfo> displays = settings.currentDisplays();
    const std::optional<DisplayInfo> selection = model_.selectedDisplay();
    // No selection gives no badges, and comparing the optionals below then tells "nothing
    // selected" apart from "selected, with no badge set".
    const std::optional<DisplaySettingsPaneModel::Badges> badges =
        selection ? model_.badges(*selection) : std::nullopt;
    // A changed spacing value is not among these conditions, so moving the slider does not by
    // itself replace the slider being dragged; updateDisplayRow() handles that change in place.
    // The null test covers the first pass, when empty displays and selection would otherwise
    // compare equal to the initial members.
    if (!displayRows_ || displays != builtDisplays_ || selection != builtSelection_ || badges != builtBadges_) {
        // Stored before the rebuild, which takes the displays, the selection and the badges from
        // these members.
        builtDisplays_ = displays;
        builtSelection_ = selection;
        builtBadges_ = badges;
        rebuildDisplayRows();
    }
    displaySection_->setVisible(!displays.empty());
    updateDisplayRow();
    presentAlerts();
}

void DisplaySettingsPane::updateDisplayRow() {
    // Nothing is selected, or the rows were built without a selection; the pointers in displayRow_
    // are then null and must not be followed.
    if (!builtSelection_ || !displayRow_.slider) return;
    displayRow_.zelBar->refresh();
    // As with the global spacing, the model follows the saved value first, so the row read next
    // holds the current figure and the button states that go with it.
    model_.followSavedSpacing(builtSelection_->id);
    const DisplaySettingsPaneModel::SpacingRow row = model_.spacingRow(builtSelection_->id);
    // The slider is usable only while the display hosts the menu bar. The footnote below takes the
    // same flag, so a disabled slider comes with the text explaining why.
    displayRow_.slider->setEnabled(row.isActive);
    displayRow_.slider->valueLabel()->setText(spacingValueLabel(row.current));
    displayRow_.slider->update();
    displayRow_.apply->setEnabled(row.canApply());
    displayRow_.reset->setEnabled(row.canReset());
    displayRow_.footnote->setText(QString::fromStdString(
        displaySpacingFootnote(row.isActive, dependencies_.displaySettings.spacingApplyMode())));
}

void DisplaySettingsPane::presentAlerts() {
    // While the pane is hidden a request is left in the model untouched, and an update() that
    // finds the pane visible presents it.
    if (!window() || !isVisible()) return;
    // The record stays in the model while its sheet is open, and update() may run again meanwhile;
    // the flag stops a second sheet for it. Each kind of alert has its own flag.
    if (model_.pendingSpacingApply() && !isSpacingConfirmationShown_) presentSpacingConfirmation();
    if (model_.pendingGlobalApply() && !isGlobalConfirmationShown_) presentGlobalConfirmation();
    if (model_.pendingDisplayRemoval() && !isRemovalShown_) presentRemoval();
    if (model_.showingError() && !isErrorShown_) presentError();
}

void DisplaySettingsPane::presentSpacingConfirmation() {
    isSpacingConfirmationShown_ = true;
    // A copy, because the answer arrives after this method has returned and is acted on after the
    // model's record has been closed.
    const DisplaySettingsPaneModel::PendingSpacingApply pending = *model_.pendingSpacingApply();
    // The list is built once and captured by the handler, so the response is matched to the
    // buttons actually shown even if the active profile changes while the sheet is open.
    const std::vector<ConfirmationButton> buttons = confirmationButtons(pending.activeProfileID.has_value());
    confirmation(localized("Apply spacing change?"),
                 spacingApplyMessage(pending, dependencies_.displaySettings.spacingApplyMode()), buttons)
        .beginSheetModal(*window(), [pane = QPointer(this), pending, buttons](ModalResponse response) {
            // The sheet may outlast the pane; QPointer turns null when the pane is destroyed, and
            // the answer is then dropped.
            if (!pane) return;
            // Lowered before the model is touched, so a new request arising from the action can be
            // presented.
            pane->isSpacingConfirmationShown_ = false;
            DisplaySettingsPaneModel& model = pane->model_;
            // The record goes with the alert, before the action redraws the pane, which would ask again.
            model.closeSpacingApply();
            switch (chosen(buttons, response)) {
                case Choice::updateActiveProfile: model.confirmSpacingApplyUpdatingActiveProfile(pending); break;
                case Choice::updateAllProfiles: model.confirmSpacingApplyUpdatingAllProfiles(pending); break;
                case Choice::applyWithoutProfile: model.confirmSpacingApplyWithoutProfile(pending); break;
                // A cancelled change also gives up the draft spacing, which the slider would
                // otherwise go on showing as an unapplied value.
                case Choice::cancel: model.discardSpacingDraft(pending); break;
            }
        });
}

void DisplaySettingsPane::presentGlobalConfirmation() {
    isGlobalConfirmationShown_ = true;
    // Copied for the handler, which closes the model's record before it needs the profile's ID.
    const DisplaySettingsPaneModel::PendingGlobalApply pending = *model_.pendingGlobalApply();
    const std::vector<ConfirmationButton> buttons = confirmationButtons(pending.activeProfileID.has_value());
    confirmation(localized("Apply global settings to all displays?"),
                 globalApplyMessage(pending, dependencies_.displaySettings.spacingApplyMode(), settingsAppName()),
                 buttons)
        .beginSheetModal(*window(), [pane = QPointer(this), pending, buttons](ModalResponse response) {
            if (!pane) return;
            pane->isGlobalConfirmationShown_ = false;
            DisplaySettingsPaneModel& model = pane->model_;
            // Closed first for the same reason as the spacing request: an update set off by the
            // action must not find the request still pending.
            model.closeGlobalApply();
            switch (chosen(buttons, response)) {
                case Choice::updateActiveProfile:
                    // The ID holds a value here, because confirmationButtons() offers this choice
                    // only when a profile was active in the same record.
                    model.applyGlobalTemplateUpdatingActiveProfile(*pending.activeProfileID);
                    break;
                case Choice::updateAllProfiles: model.applyGlobalTemplateUpdatingAllProfiles(); break;
                case Choice::applyWithoutProfile: model.applyGlobalTemplateWithoutProfile(); break;
                // Nothing to undo: unlike a spacing edit, the broadcast has no draft of its own to
                // discard.
                case Choice::cancel: break;
            }
        });
}

void DisplaySettingsPane::presentRemoval() {
    isRemovalShown_ = true;
    Alert alert;
    alert.messageText = localized("Remove saved display?");
    // The pending display is read without a check, so this method may be called only when there is
    // one, as presentAlerts() ensures.
    alert.informativeText = displayRemovalMessage(model_.pendingDisplayRemoval()->name);
    // Remove has to be added first, since the handler recognises it by the first button's
    // response.
    alert.addButton(localized("Remove"), AlertButtonRole::destructive);
    alert.addButton(localized("Cancel"));
    alert.beginSheetModal(*window(), [pane = QPointer(this)](ModalResponse response) {
        if (!pane) return;
        pane->isRemovalShown_ = false;
        // Any other response, whether Cancel or the sheet ending some other way, closes the
        // request and keeps the display. Both branches deal with the pending record, so it is not
        // left to be asked about again.
        if (response == kAlertFirstButtonReturn) {
            pane->model_.removePendingDisplay();
        } else {
            pane->model_.closeRemoval();
        }
    });
}

void DisplaySettingsPane::presentError() {
    isErrorShown_ = true;
    Alert alert;
    alert.messageText = localized("Error");
    // An error without a message still gets its alert, with an empty body.
    alert.informativeText = model_.errorMessage().value_or("");
    alert.addButton(localized("OK"));
    alert.beginSheetModal(*window(), [pane = QPointer(this)](ModalResponse) {
        if (!pane) return;
        pane->isErrorShown_ = false;
        // With a single button the response does not matter. The error has to be dismissed in the
        // model, or the next update() would find it still showing and open the alert again.
        pane->model_.dismissError();
    });
}

}  // namespace vell
