/*
 * Shows the layout settings form, or a message in its place while the system hides the menu bar.
 * Each change of that system setting drops the whole content and builds it anew, so the pointers
 * to its parts are valid only between makeForm and dropContent. Subscriptions are split to match:
 * paneChanges_ lasts as long as the pane, formChanges_ only as long as one form. An event filter
 * on the form reports to a shared flag whether it is on screen.
 */
#include "Vell/UI/Settings/MenuBarLayoutSettingsPane.h"

#include "Vell/Foundation/AppNavigationState.h"
#include "Vell/MenuBar/MenuBarSpacerManager.h"
#include "Vell/Settings/AdvancedSettings.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SettingsPaneRows.h"
#include "Vell/UI/Kit/SettingsWarningPill.h"
#include "Vell/UI/Kit/ZelControlRow.h"
#include "Vell/UI/Kit/ZelForm.h"
#include "Vell/UI/Kit/ZelPicker.h"
#include "Vell/UI/Kit/ZelSection.h"
#include "Vell/UI/Kit/ZelSlider.h"
#include "Vell/UI/Kit/ZelSliderModel.h"
#include "Vell/UI/Layout/MenuBarLayoutAdvancedControls.h"
#include "Vell/UI/Layout/MenuBarLayoutSpacersSection.h"
#include "Vell/UI/Settings/IconRefreshRate.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace vell {

namespace {

constexpr int kRefreshSliderWidth = 200;

ZelSection* makeTitledSection(const char* name, const char* title) {
    auto* section = new ZelSection(true, new QLabel(localizedText(title)));
    section->setObjectName(name);
    return section;
}

}  // namespace

// The first showContent reads the system's setting itself; the observer serves later changes. It
// ignores the value it is passed, because showContent reads the current one again.
MenuBarLayoutSettingsPane::MenuBarLayoutSettingsPane(MenuBarLayoutSettingsPaneDependencies dependencies,
                                                     QWidget* parent)
    : QWidget(parent), dependencies_(std::move(dependencies)), layout_(new QVBoxLayout(this)) {
    setObjectName("menuBarLayoutSettingsPane");
    layout_->setContentsMargins(0, 0, 0, 0);
    showContent();
    paneChanges_.add(dependencies_.isMenuBarHiddenBySystem.observe([this](bool) { showContent(); }));
}

// Needed even though Qt deletes child widgets: the base class would do so only after this class's
// members are gone, when the slider's model no longer exists. It also lowers the shared on-screen
// flag.
MenuBarLayoutSettingsPane::~MenuBarLayoutSettingsPane() { dropContent(); }

// The form's own showing and hiding, the window's included, tell the image cache.
bool MenuBarLayoutSettingsPane::eventFilter(QObject* watched, QEvent* event) {
    // Both events are only noted and then passed on, so the form still handles them as usual.
    if (watched == form_ && event->type() == QEvent::Show) markFormOnScreen(true);
    if (watched == form_ && event->type() == QEvent::Hide) markFormOnScreen(false);
    return QWidget::eventFilter(watched, event);
}

void MenuBarLayoutSettingsPane::markFormOnScreen(bool onScreen) {
    // The shared flag is written only on a real change. A form hidden first and dropped later
    // reports false once, not twice.
    if (isFormOnScreen_ == onScreen) return;
    isFormOnScreen_ = onScreen;
    dependencies_.isSettingsPaneOpen.set(onScreen);
}

void MenuBarLayoutSettingsPane::showContent() {
    // The old content has to go first: makeForm overwrites the part pointers and the slider model,
    // which the old controls still use.
    dropContent();
    if (dependencies_.isMenuBarHiddenBySystem.get()) {
        message_ = new QLabel(
            appNamedText("%@ cannot arrange menu bar items in automatically hidden menu bars."));
        message_->setObjectName("hiddenMenuBarMessage");
        message_->setAlignment(Qt::AlignCenter);
        message_->setWordWrap(true);
        content_ = message_;
    } else {
        content_ = makeForm();
    }
    // Adding the content to the layout makes it a child of the pane, while content_ keeps the
    // pointer that dropContent deletes through.
    layout_->addWidget(content_);
}

// Only the system's setting and the pane's end drop the content, never a control of its own, so it goes at once,
// before the models its controls draw from.
void MenuBarLayoutSettingsPane::dropContent() {
    // Covers the first showContent, when there is nothing to drop yet.
    if (!content_) return;
    // Cancelled before the deletion, so that no observer reaches a notice or slider that is being
    // destroyed.
    formChanges_.cancelAll();
    // With the filter gone, events sent during the deletion no longer reach the pane, so the next
    // line reports the form as off screen itself. With the message showing, form_ is null and the
    // flag is already false.
    if (form_) form_->removeEventFilter(this);
    markFormOnScreen(false);
    delete content_;
    // Comes after the deletion because the slider holds a reference to this model.
    refreshRate_.reset();
    // Nulled because showNotice tests notice_ and dropContent tests content_ and form_; a stale
    // pointer would pass those tests. All the others point into the content just deleted.
    content_ = nullptr;
    message_ = nullptr;
    form_ = nullptr;
    notice_ = nullptr;
    spacersSection_ = nullptr;
    groupsSection_ = nullptr;
    advancedControls_ = nullptr;
    resetControls_ = nullptr;
}

QWidget* MenuBarLayoutSettingsPane::makeForm() {
    form_ = new ZelForm;
    // Installed before the form is added to the pane's layout, so its first Show event is not
    // missed.
    form_->installEventFilter(this);
    form_->addSection(makeNotice());
    showNotice();
    // The layout bars and, further down, the reset controls come from optional functions; when one
    // is not set, the form simply lacks that section.
    if (dependencies_.makeLayoutBars) form_->addSection(dependencies_.makeLayoutBars());
    spacersSection_ =
        new MenuBarLayoutSpacersSection(dependencies_.spacers, dependencies_.colorPanel, dependencies_.host);
    form_->addSection(spacersSection_);
    groupsSection_ = new MenuBarLayoutGroupsSection(dependencies_.groups);
    form_->addSection(groupsSection_);
    form_->addSection(makeSectionsSection());
    form_->addSection(makeIconPreviewsSection());
    advancedControls_ = new MenuBarLayoutAdvancedControls(dependencies_.advancedSettings, dependencies_.navigation);
    form_->addSection(advancedControls_);
    if (dependencies_.makeResetControls) {
        resetControls_ = dependencies_.makeResetControls();
        form_->addSection(resetControls_);
    }

    // The notice follows the permission only when the pane has other cause to look again.
    const auto lookAgain = [this] { showNotice(); };
    // These four observers go into formChanges_ rather than paneChanges_, as each form adds its
    // own set; kept for the pane's life, they would pile up with every rebuild.
    formChanges_.add(dependencies_.spacers.spacers.observe([lookAgain](const auto&) { lookAgain(); }));
    formChanges_.add(dependencies_.navigation.requestedSettingsDisclosure.observe(
        [lookAgain](const auto&) { lookAgain(); }));
    formChanges_.add(dependencies_.areControlItemsMissing.observe(lookAgain));
    formChanges_.add(dependencies_.advancedSettings.enableAlwaysHiddenSection.observable().observe(
        [lookAgain](bool) { lookAgain(); }));
    return form_;
}

QWidget* MenuBarLayoutSettingsPane::makeNotice() {
    notice_ = new SettingsWarningPill(SettingsWarningNotice{
        .title = localizedText("Live previews are off"),
        .message = localizedText("Without Screen Recording, menu bar items appear as their app's icon rather than a "
                                 "live preview. You can still arrange them."),
        .systemImage = "info.circle.fill",
        .tint = labelColors::accent,
        .actionTitle = localizedText("Go to Advanced Settings"),
        .action = [&navigation = dependencies_.navigation] {
            // Only names the pane to go to; whatever watches the navigation state does the
            // switching.
            navigation.settingsNavigationIdentifier.set(SettingsNavigationIdentifier::advanced);
        }});
    notice_->setObjectName("livePreviewsNotice");
    return notice_;
}

// Only once in the form: a pill shown without a parent would be a window of its own.
void MenuBarLayoutSettingsPane::showNotice() {
    // The null check covers calls made while the message is shown in place of the form. The
    // permission is asked for each time, not remembered.
    if (notice_) notice_->setVisible(!dependencies_.hasScreenRecording());
}

QWidget* MenuBarLayoutSettingsPane::makeSectionsSection() {
    AdvancedSettings& settings = dependencies_.advancedSettings;
    ZelSection* section = makeTitledSection("sectionsSection", "Sections");
    auto* alwaysHidden = new QWidget;
    // The switch is given formChanges_, the set that dropContent cancels before it deletes the
    // controls.
    layOutControlRow(*alwaysHidden, localizedText("Enable the always-hidden section"),
                     makeSettingSwitch("enableAlwaysHiddenSection", {}, settings.enableAlwaysHiddenSection,
                                       formChanges_));
    section->addRow(alwaysHidden);
    // Both functions work on the settings object directly and keep no copy of the style, so the
    // settings must outlive the picker.
    ZelPicker* divider = ZelPicker::make<SectionDividerStyle>(
        localizedText("Section divider style"),
        {[&settings] { return settings.sectionDividerStyle.get(); },
         [&settings](SectionDividerStyle style) { settings.sectionDividerStyle.set(style); }},
        {{localizedText("None").toStdString(), std::nullopt, SectionDividerStyle::noDivider},
         {localizedText("Chevron").toStdString(), std::nullopt, SectionDividerStyle::chevron}});
    divider->setObjectName("sectionDividerStylePicker");
    section->addRow(divider);
    return section;
}

QWidget* MenuBarLayoutSettingsPane::makeIconPreviewsSection() {
    StoredSetting<double>& interval = dependencies_.advancedSettings.iconRefreshInterval;
    ZelSection* section = makeTitledSection("iconPreviewsSection", "Icon previews");
    // The slider works in rates while the setting stores an interval, so the binding converts in
    // both directions. The model holds no setting of its own: a drag writes the interval through
    // the second function, and the first reads it back.
    refreshRate_ = std::make_unique<ZelSliderModel>(
        ViewBinding<double>{[&interval] { return IconRefreshRate::rate(interval.get()); },
                            [&interval](double rate) { interval.set(IconRefreshRate::interval(rate)); }},
        ZelSliderModel::Range{0, 30}, 1);
    // The label starts from the model's value, because the observer below sets it only when the
    // interval changes.
    auto* slider = new ZelSlider(*refreshRate_, {.valueLabel = IconRefreshRate::label(refreshRate_->value())},
                                 dependencies_.host);
    slider->setObjectName("iconRefreshRateSlider");
    slider->setMinimumWidth(kRefreshSliderWidth);
    // Follows changes from the slider itself as well as from elsewhere. The QPointer turns null if
    // the slider is deleted, so the check holds even for a call that comes after that.
    formChanges_.add(interval.observable().observe([slider = QPointer<ZelSlider>(slider)](double stored) {
        if (!slider) return;
        slider->valueLabel()->setText(IconRefreshRate::label(IconRefreshRate::rate(stored)));
        // The text has its own label, but the slider has to be repainted to show a value changed
        // from elsewhere.
        slider->update();
    }));
    auto* row = new QWidget;
    layOutControlRow(*row, localizedText("Icon refresh rate"), slider);
    section->addRow(described(row, localizedText("How often animated icons refresh in the visible section, Hidden "
                                                 "Vell Bar, Search, and Layout. Always Hidden is capped at 1 fps. "
                                                 "Higher values use more CPU.")));
    return section;
}


}  // namespace vell
