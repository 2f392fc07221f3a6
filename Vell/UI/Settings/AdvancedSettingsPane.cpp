/*
 * Builds the Advanced settings pane as one form, with the sections added in the order they appear.
 * The switch rows are handed their stored settings directly. The parts that come and go follow
 * observables instead: the tooltip controls and the permission rows follow a permission, and the
 * Quit switch follows the context-menu setting. These methods set the visibility once while
 * building and put the observation into `observations_` for later changes. Reset asks through an
 * alert on the settings window and runs the resetAllSettings dependency only when the alert's
 * first button is chosen.
 */
#include "Vell/UI/Settings/AdvancedSettingsPane.h"

#include "Platform/AppKit/Alert.h"
#include "Vell/Settings/AdvancedSettings.h"
#include "Vell/Settings/AppPermissions.h"
#include "Vell/UI/Kit/AnnotationView.h"
#include "Vell/UI/Kit/AppearanceSymbol.h"
#include "Vell/UI/Kit/DestructiveRole.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SecondsLabel.h"
#include "Vell/UI/Kit/SettingsPaneRows.h"
#include "Vell/UI/Kit/SettingsSwitchRow.h"
#include "Vell/UI/Kit/SettingsTexts.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelControlRow.h"
#include "Vell/UI/Kit/ZelForm.h"
#include "Vell/UI/Kit/ZelMetrics.h"
#include "Vell/UI/Kit/ZelSection.h"
#include "Vell/UI/Kit/ZelSlider.h"
#include "Vell/UI/Kit/ZelSliderModel.h"
#include "Vell/UI/Settings/CaptureInspectorSection.h"
#include "Vell/UI/Settings/DiagnosticLoggingControls.h"
#include "Vell/UI/Settings/SearchSectionOrderEditor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vell {

namespace {

constexpr int kInsetDescription = 75;
constexpr int kPermissionRowHeight = 22;

// The English title is used twice: as the key of the text shown, and untranslated in the object
// name. "Tooltips" gives "advancedSection.Tooltips" in every language, so rewording a title also
// renames its section.
ZelSection* makeTitledSection(const char* title) {
    auto* header = new QLabel(localizedText(title));
    auto* section = new ZelSection(true, header);
    section->setObjectName(QString("advancedSection.") + title);
    return section;
}

// As with the sections, the untranslated label becomes the object name, so a switch can be found
// by it whatever the language. Rows that pass no inset get 0.
SettingsSwitchRow* makeSwitch(const char* label, StoredSetting<bool>& setting, const QString& description,
                              int inset = 0) {
    auto* row = new SettingsSwitchRow(localizedText(label), setting, description, inset);
    row->setObjectName(label);
    return row;
}

QWidget* makeGrantedLabel() {
    auto* granted = new QWidget;
    auto* layout = new QHBoxLayout(granted);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(zelMetrics::kTightSpacing);
    auto* icon = new QLabel;
    // The symbol is made as high as a line of the label's own font, so it matches the text beside
    // it.
    const int side = icon->fontMetrics().height();
    showSymbol(*icon, "checkmark.circle", side, labelColors::green);
    layout->addWidget(icon);
    layout->addWidget(new QLabel(localizedText("Permission Granted")));
    granted->setObjectName("permissionGranted");
    return granted;
}

}  // namespace

AdvancedSettingsPane::AdvancedSettingsPane(AdvancedSettingsPaneDependencies dependencies, QWidget* parent)
    : QWidget(parent), dependencies_(std::move(dependencies)) {
    setObjectName("advancedSettingsPane");
    auto* form = new ZelForm;
    form->addSection(new CaptureInspectorSection(dependencies_.capture));
    form->addSection(makeSearchSection());
    form->addSection(makeTooltipsSection());
    form->addSection(makeMenuBarBehaviorSection());
    form->addSection(makePermissionsSection());
    form->addSection(makeDiagnosticsSection());
    form->addSection(makeResetSection());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
}

// Defined where ZelSliderModel is a complete type, which destroying `tooltipDelay_` needs.
AdvancedSettingsPane::~AdvancedSettingsPane() = default;

QWidget* AdvancedSettingsPane::makeSearchSection() {
    AdvancedSettings& settings = dependencies_.settings;
    ZelSection* section = makeTitledSection("Menu Bar Search");
    section->addRow(new SearchSectionOrderEditor(settings));
    section->addRow(makeSwitch("Move the pointer to revealed items", settings.moveCursorToRevealedItem,
                               localizedText("When you open a menu bar item from the search panel, move the mouse "
                                             "pointer next to it, so its menu appears under the pointer.")));
    section->addRow(makeSwitch(
        "Surface hidden items that ask for attention", settings.surfaceItemsSeekingAttention,
        localizedText("When a hidden item starts blinking its icon, briefly show its section so you see it. Vell tells "
                      "a blink apart from a clock or a battery percentage by whether the icon keeps returning to a "
                      "state it already showed. It shows the section rather than moving the item, and the usual "
                      "rehide puts it back.")));
    return section;
}

QWidget* AdvancedSettingsPane::makeTooltipsSection() {
    AdvancedSettings& settings = dependencies_.settings;
    ZelSection* section = makeTitledSection("Tooltips");
    // The switch and the delay row share this container, so one visibility change swaps both for
    // the notice.
    auto* granted = new QWidget;
    auto* grantedLayout = new QVBoxLayout(granted);
    grantedLayout->setContentsMargins(0, 0, 0, 0);
    grantedLayout->addWidget(makeSwitch(
        "Show tooltips in the menu bar", settings.showMenuBarTooltips,
        localizedText("Show a tooltip when hovering over menu bar items in the actual menu bar.")));
    // The model reads and writes the stored setting through the binding. The lambdas capture the
    // AdvancedSettings object that `settings` refers to, not the local name, so they stay valid
    // after this method returns, for as long as that object lives. The model is a member for the
    // same reason: the slider made with it stays in use after the return.
    tooltipDelay_ = std::make_unique<ZelSliderModel>(
        ViewBinding<double>{[&settings] { return settings.tooltipDelay.get(); },
                            [&settings](double delay) { settings.tooltipDelay.set(delay); }},
        ZelSliderModel::Range{0, 1}, 0.1);
    auto* slider = new ZelSlider(*tooltipDelay_, {SecondsLabel::secondsText(settings.tooltipDelay.get())},
                                 dependencies_.host);
    slider->setMinimumWidth(200);
    // Follows the setting rather than the slider's own movement, so a change made elsewhere also
    // reaches the text and repaints the slider. The seconds text given to the slider above is only
    // its starting value. Each QPointer turns null once Qt deletes its widget, and the two are
    // tested separately.
    observations_.push_back(settings.tooltipDelay.observable().observe(
        [label = QPointer<QLabel>(slider->valueLabel()), slider = QPointer<ZelSlider>(slider)](double delay) {
            if (label) label->setText(SecondsLabel::secondsText(delay));
            if (slider) slider->update();
        }));
    auto* delayRow = new QWidget;
    layOutControlRow(*delayRow, localizedText("Tooltip delay"), slider);
    grantedLayout->addWidget(annotateRow(
        delayRow, localizedText("The amount of time to wait before showing a tooltip over a menu bar item.")));
    auto* missing = makeSettingsText(localizedText("Screen recording permissions are required to display tooltips."),
                                     sharedFonts::callout(), labelColors::secondary);
    missing->setObjectName("tooltipsNeedScreenRecording");
    section->addRow(granted);
    section->addRow(missing);
    // Exactly one of the two rows is set visible for either value. The lambda holds bare widget
    // pointers and relies on the order of destruction: the pane's members, `observations_` among
    // them, go before QWidget deletes the child widgets.
    const auto follow = [granted, missing](bool hasPermission) {
        granted->setVisible(hasPermission);
        missing->setVisible(!hasPermission);
    };
    const Observable<bool>& permission = dependencies_.permissions.screenRecording().hasPermissionObservable();
    // Called once directly, so the rows are right from the start whether or not observe reports
    // the current value.
    follow(permission.get());
    observations_.push_back(permission.observe(follow));
    return section;
}

QWidget* AdvancedSettingsPane::makeMenuBarBehaviorSection() {
    AdvancedSettings& settings = dependencies_.settings;
    ZelSection* section = makeTitledSection("Menu bar behavior");
    section->addRow(makeSwitch("Hide app menus when showing menu bar items", settings.hideApplicationMenus,
                               appNamedText("Make more room in the menu bar by hiding the current app menus if "
                                            "needed. macOS requires %@ to make itself visible in the Dock while this "
                                            "setting is in effect."),
                               kInsetDescription));
    section->addRow(makeSwitch(
        "Enter zen mode while presenting", settings.autoZenWhileSharingScreen,
        localizedText("Hide every concealable section for as long as a display is mirrored or your screen is being "
                      "shared, then put it back. macOS offers no way to see that another app is recording the "
                      "screen, so recordings are not covered.")));
    section->addRow(makeSwitch("Enable secondary context menu", settings.enableSecondaryContextMenu,
                               appNamedText("Right-click in an empty area of the menu bar to display a minimal "
                                            "version of %@'s menu. Disable this setting if you encounter conflicts "
                                            "with other apps."),
                               kInsetDescription));
    auto* quit = makeSwitch("Enable secondary context menu quit", settings.enableSecondaryContextMenuQuit,
                            appNamedText("Add a Quit %@ item to the bottom of the secondary context menu."),
                            kInsetDescription);
    section->addRow(quit);
    // The Quit item is part of the secondary menu, so its switch shows only while that menu is on.
    // Only the visibility changes here: the stored Quit choice is kept and shows again when the
    // menu is turned back on.
    quit->setVisible(settings.enableSecondaryContextMenu.get());
    observations_.push_back(
        settings.enableSecondaryContextMenu.observable().observe([quit](bool on) { quit->setVisible(on); }));
    return section;
}

QWidget* AdvancedSettingsPane::makePermissionsSection() {
    ZelSection* section = makeTitledSection("Permissions");
    section->addRow(makePermissionRow(dependencies_.permissions.accessibility()));
    section->addRow(makePermissionRow(dependencies_.permissions.screenRecording()));
    return section;
}

QWidget* AdvancedSettingsPane::makePermissionRow(Permission& permission) {
    auto* controls = new QWidget;
    auto* layout = new QHBoxLayout(controls);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* granted = makeGrantedLabel();
    auto* grant = new QPushButton(localizedText("Grant Permission"));
    grant->setObjectName("grantPermissionButton");
    // The click only asks for the permission. The row changes when the observable reports it as
    // granted, so after a refusal the button is still there to be pressed again. The permission is
    // held by reference and must outlive the row.
    connect(grant, &QPushButton::clicked, this, [&permission] { permission.performRequest(); });
    layout->addWidget(granted);
    layout->addWidget(grant);
    // The label and the button share one place in the row, and one of them is visible at a time.
    const auto follow = [granted, grant](bool hasPermission) {
        granted->setVisible(hasPermission);
        grant->setVisible(!hasPermission);
    };
    follow(permission.hasPermission());
    observations_.push_back(permission.hasPermissionObservable().observe(follow));
    auto* row = new QWidget;
    row->setObjectName(QString::fromStdString("permissionRow." + permission.title()));
    // At least 22 high, and more where the button needs it: a button hint of 30 gives 30, a hint
    // of 20 gives 22. The button is measured even while it is hidden, so the row keeps its height
    // when the label and the button change places.
    row->setFixedHeight(std::max(kPermissionRowHeight, grant->sizeHint().height()));
    layOutControlRow(*row, QString::fromStdString(permission.title()), controls);
    return row;
}

QWidget* AdvancedSettingsPane::makeDiagnosticsSection() {
    ZelSection* section = makeTitledSection("Diagnostics");
    // The braces fill the dependencies by position, so their order has to match the fields the
    // controls declare.
    section->addRow(new DiagnosticLoggingControls(
        {dependencies_.settings, dependencies_.logger, dependencies_.workspace, dependencies_.mainLoop},
        DiagnosticLoggingControls::Limits::shown));
    return section;
}

QWidget* AdvancedSettingsPane::makeResetSection() {
    ZelSection* section = makeTitledSection("Reset");
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QWidget;
    auto* textsLayout = new QVBoxLayout(texts);
    textsLayout->setContentsMargins(0, 0, 0, 0);
    textsLayout->setSpacing(zelMetrics::kTightSpacing);
    textsLayout->addWidget(new QLabel(localizedText("Reset all settings")));
    textsLayout->addWidget(
        makeSettingsText(localizedText("Reset all settings to their default values. This action cannot be undone."),
                         sharedFonts::footnote(), labelColors::secondary));
    // The stretch of 1 gives the spare width to the texts, while the button keeps its own. Both
    // are aligned to the top, so the button stays level with the first line when the description
    // wraps.
    layout->addWidget(texts, 1, Qt::AlignTop);
    resetButton_ = new QPushButton(appNamedText("Reset %@"));
    resetButton_->setObjectName("resetAllSettingsButton");
    setDestructiveRole(*resetButton_);
    connect(resetButton_, &QPushButton::clicked, this, [this] { confirmReset(); });
    layout->addWidget(resetButton_, 0, Qt::AlignTop);
    section->addRow(row);
    return section;
}

// The alert blocks the settings window alone; either button, or closing it, ends the confirmation.
void AdvancedSettingsPane::confirmReset() {
    // Keeps a second alert from opening while one is waiting for its answer. The flag is cleared
    // only in the alert's completion handler, so each way of ending the alert has to reach that
    // handler, or the button would stop responding.
    if (isConfirmingReset_) return;
    isConfirmingReset_ = true;
    Alert alert;
    alert.messageText = localizedText("Reset all settings?").toStdString();
    alert.informativeText =
        localizedText("This will reset all settings to their default values. This action cannot be undone.")
            .toStdString();
    // The order of the two calls matters: Reset is added first, and kAlertFirstButtonReturn below
    // stands for the first button added. With Cancel ahead of it, choosing Cancel would run the
    // reset.
    alert.addButton(localizedText("Reset").toStdString(), AlertButtonRole::destructive);
    alert.addButton(localizedText("Cancel").toStdString());
    alert.beginSheetModal(*window(), [pane = QPointer<AdvancedSettingsPane>(this)](ModalResponse response) {
        // The pane may be deleted while the alert is open. The answer is then dropped, and even a
        // confirmed reset does not run.
        if (!pane) return;
        // Cleared before the reset runs, so the button works again whatever the callback does. Any
        // response other than the first button's ends here without a reset.
        pane->isConfirmingReset_ = false;
        if (response == kAlertFirstButtonReturn) pane->dependencies_.resetAllSettings();
    });
}

}  // namespace vell
