/*
 * Lays out the maintenance pane and drives its dialogs from the model. A tool button only calls
 * request on the model; the model reports through the change callback, and update then enables or
 * disables the form, sets the status line and opens a confirmation or error dialog. The dialog's
 * answer goes back to the model, which changes state and leads to update again. Two flags keep a
 * dialog that is still open from being opened a second time. The language picker and the
 * onboarding button bypass the model and act on languages_ and the dependencies directly.
 */
#include "Vell/UI/Settings/ToolsSettingsPane.h"

#include "Platform/AppKit/Alert.h"
#include "Platform/Bundle/LocalizedFormat.h"
#include "Platform/Bundle/StringCatalog.h"
#include "Vell/UI/Kit/AnnotationView.h"
#include "Vell/UI/Kit/DestructiveRole.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SettingsGlassButtonStyle.h"
#include "Vell/UI/Kit/SettingsTexts.h"
#include "Vell/UI/Kit/SettingsWarningPill.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelForm.h"
#include "Vell/UI/Kit/ZelMetrics.h"
#include "Vell/UI/Kit/ZelPicker.h"
#include "Vell/UI/Kit/ZelSection.h"
#include "Vell/UI/Settings/DiagnosticLoggingControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vell {

namespace {

// The title serves twice: translated in the header, untranslated in the object name, so "Reset"
// gives "toolsSection.Reset" in any language.
ZelSection* makeToolsSection(const char* title) {
    auto* section = new ZelSection(true, new QLabel(localizedText(title)));
    section->setObjectName(QString("toolsSection.") + title);
    return section;
}

QPushButton* makeToolButton(const QString& label, bool isDestructive) {
    // An ampersand is shown, not taken for a keyboard mnemonic.
    auto* button = new QPushButton(QString(label).replace('&', "&&"));
    SettingsGlassButtonStyle::apply(*button);
    if (isDestructive) setDestructiveRole(*button);
    return button;
}

}  // namespace

// The later initialisers read dependencies_, not the parameter, which has been moved from by then.
// This relies on dependencies_ being declared before model_ and languages_ in the class.
ToolsSettingsPane::ToolsSettingsPane(ToolsSettingsPaneDependencies dependencies, QWidget* parent)
    : QWidget(parent),
      dependencies_(std::move(dependencies)),
      model_(dependencies_.tools, dependencies_.mainLoop),
      languages_(dependencies_.defaults, dependencies_.bundleLocalizations) {
    setObjectName("toolsSettingsPane");
    form_ = new ZelForm;
    form_->addSection(new SettingsWarningPill({
        .title = localizedText("Safe vs maintenance tools"),
        .message = localizedText("Diagnostics and Onboarding are non-destructive. Reset and Troubleshooting can "
                                 "delete preferences, clear the cache, or quit apps."),
        .systemImage = "info.circle.fill",
        .tint = labelColors::accent,
    }));
    form_->addSection(makeDiagnosticsSection());
    form_->addSection(makeOnboardingSection());
    form_->addSection(makeLanguageSection());
    form_->addSection(makeToolSection("Reset", {MaintenanceToolAction::resetSettings}));
    form_->addSection(makeToolSection("Troubleshooting",
                                      {MaintenanceToolAction::resetControlCenter,
                                       MaintenanceToolAction::resetMenuBarLayoutPositions,
                                       MaintenanceToolAction::quitAndClearCache, MaintenanceToolAction::resetPermissions}));
    status_ = makeSettingsText({}, sharedFonts::callout(), labelColors::secondary);
    status_->setObjectName("toolsStatusLine");
    status_->setTextFormat(Qt::PlainText);
    form_->addSection(status_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form_);
    // Set once form_ and status_ exist, since update uses both. The direct call that follows hides
    // the status line, as no tool has run yet.
    model_.setOnChange([this] { update(); });
    update();
}

QWidget* ToolsSettingsPane::makeDiagnosticsSection() {
    ZelSection* section = makeToolsSection("Diagnostics");
    section->addRow(new DiagnosticLoggingControls(
        {dependencies_.settings, dependencies_.logger, dependencies_.workspace, dependencies_.mainLoop},
        DiagnosticLoggingControls::Limits::none));
    return section;
}

QWidget* ToolsSettingsPane::makeOnboardingSection() {
    ZelSection* section = makeToolsSection("Onboarding");
    replay_ = makeToolButton(localizedText("Replay Onboarding"), false);
    replay_->setObjectName("replayOnboardingButton");
    connect(replay_, &QPushButton::clicked, this, [this] { dependencies_.onboardingPresented.set(true); });
    section->addRow(makeToolRow(localizedText("Replay onboarding"),
                                localizedText("Review the feature tour and permission setup again."), replay_));
    return section;
}

QWidget* ToolsSettingsPane::makeLanguageSection() {
    ZelSection* section = makeToolsSection("Language");
    // The system choice comes first and carries kSystem as its value; with two localizations the
    // picker offers three entries.
    std::vector<ZelPickerOption<std::string>> choices{
        {localizedText("System Default").toStdString(), {}, std::string(AppLanguageOverride::kSystem)}};
    for (const std::string& localization : languages_.sortedLocalizations()) {
        choices.push_back({AppLanguageOverride::languageDisplayName(localization), {}, localization});
    }
    // relaunchNote_ is still null while the picker is made. The setter reads it through this when
    // a choice arrives, so the note has to be assigned before the first choice, as it is further
    // down.
    auto* picker = ZelPicker::make<std::string>(
        localizedText("App language"),
        ViewBinding<std::string>{[this] { return languages_.selection(); },
                                 [this](std::string choice) {
                                     languages_.select(choice);
                                     relaunchNote_->show();
                                 }},
        std::move(choices));
    picker->setObjectName("appLanguagePicker");
    section->addRow(annotateRow(picker, QString::fromStdString(formatLocalized(
                                            localized("Use %@ in a different language than the system. Takes "
                                                      "effect after a relaunch."),
                                            settingsAppName()))));
    relaunchNote_ = new QWidget;
    auto* layout = new QHBoxLayout(relaunchNote_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeSettingsText(
        QString::fromStdString(formatLocalized(localized("The language change applies after %@ relaunches."),
                                               settingsAppName())),
        sharedFonts::callout(), labelColors::secondary));
    layout->addStretch(1);
    auto* relaunch = new QPushButton(localizedText("Relaunch Now"));
    relaunch->setObjectName("relaunchNowButton");
    connect(relaunch, &QPushButton::clicked, this, [this] { dependencies_.relaunch(); });
    layout->addWidget(relaunch);
    // Hidden until a language is chosen. Nothing here hides it again, even when the choice goes
    // back to the earlier language.
    relaunchNote_->hide();
    section->addRow(relaunchNote_);
    return section;
}

QWidget* ToolsSettingsPane::makeToolSection(const char* title, std::initializer_list<MaintenanceToolAction> actions) {
    ZelSection* section = makeToolsSection(title);
    for (const MaintenanceToolAction action : actions) {
        const MaintenanceToolTexts texts = maintenanceToolTexts(action, settingsAppName());
        QPushButton* button = makeToolButton(QString::fromStdString(texts.buttonLabel), texts.isDestructive);
        button->setObjectName(QString::fromStdString("toolButton." + texts.rowTitle));
        // The click runs nothing yet: the model stores the action, and its change callback opens
        // the confirmation.
        connect(button, &QPushButton::clicked, this, [this, action] { model_.request(action); });
        // emplace keeps the first button for an action, so a tool listed twice would leave its
        // second button out of reach of toolButton(). The two sections list each tool once.
        toolButtons_.emplace(action, button);
        section->addRow(makeToolRow(QString::fromStdString(texts.rowTitle),
                                    QString::fromStdString(texts.rowDescription), button));
    }
    return section;
}

QWidget* ToolsSettingsPane::makeToolRow(const QString& title, const QString& description, QPushButton* button) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(zelMetrics::kWideSpacing);
    auto* texts = new QWidget;
    auto* textsLayout = new QVBoxLayout(texts);
    textsLayout->setContentsMargins(0, 0, 0, 0);
    textsLayout->setSpacing(zelMetrics::kTightSpacing);
    textsLayout->addWidget(new QLabel(title));
    textsLayout->addWidget(makeSettingsText(description, sharedFonts::footnote(), labelColors::secondary));
    // Stretch 1 gives the texts the spare width. Both sides align to the top, so the button stays
    // level with the title when the description takes several lines.
    layout->addWidget(texts, 1, Qt::AlignTop);
    layout->addSpacing(zelMetrics::kGroupSpacing);
    layout->addWidget(button, 0, Qt::AlignTop);
    return row;
}

// Hides QWidget::update in this class, so an unqualified call refreshes from the model rather than
// asking for a repaint. Everything is set from the model's current state, so it may be called at
// any change, whatever caused it.
void ToolsSettingsPane::update() {
    // Disabling the form disables the widgets inside it too, the language picker included.
    form_->setEnabled(!model_.isBusy());
    const auto& status = model_.statusMessage();
    status_->setVisible(status.has_value());
    status_->setText(status ? QString::fromStdString(*status) : QString());
    // The pending tool stays set while its dialog is open, so without the flag a change in the
    // meantime would open another dialog for it. The error message and its flag work the same way.
    if (model_.pendingAction() && !isConfirmationShown_) presentConfirmation();
    if (model_.errorMessage() && !isErrorShown_) presentError();
}

// Either button, or closing the dialog in any way, ends the confirmation; only the confirm button runs the tool.
void ToolsSettingsPane::presentConfirmation() {
    isConfirmationShown_ = true;
    const MaintenanceToolTexts texts = maintenanceToolTexts(*model_.pendingAction(), settingsAppName());
    Alert dialog;
    dialog.messageText = texts.confirmationTitle;
    dialog.informativeText = texts.confirmationMessage;
    // Has to be the first button added, because the handler takes kAlertFirstButtonReturn for the
    // confirm button.
    dialog.addButton(texts.confirmButtonTitle, AlertButtonRole::destructive);
    dialog.addButton(localizedText("Cancel").toStdString());
    // The pane may be destroyed while the sheet is open; the QPointer is then null and the answer
    // is dropped.
    dialog.beginSheetModal(*window(), [pane = QPointer<ToolsSettingsPane>(this)](ModalResponse response) {
        if (!pane) return;
        // Cleared before the model is told, because confirm and dismissConfirmation lead back into
        // update, where a flag still set would hold back a dialog due by then. Both reset the
        // pending tool before they report, so the same dialog does not reopen.
        pane->isConfirmationShown_ = false;
        if (response == kAlertFirstButtonReturn) {
            pane->model_.confirm();
        } else {
            pane->model_.dismissConfirmation();
        }
    });
}

void ToolsSettingsPane::presentError() {
    isErrorShown_ = true;
    Alert alert;
    alert.messageText = localizedText("Couldn't run tool").toStdString();
    alert.informativeText = *model_.errorMessage();
    alert.addButton(localizedText("OK").toStdString());
    alert.beginSheetModal(*window(), [pane = QPointer<ToolsSettingsPane>(this)](ModalResponse) {
        if (!pane) return;
        // The same order as for the confirmation: dismissError clears the message before it
        // reports, so the update it sets off finds no error to show.
        pane->isErrorShown_ = false;
        pane->model_.dismissError();
    });
}

}  // namespace vell
