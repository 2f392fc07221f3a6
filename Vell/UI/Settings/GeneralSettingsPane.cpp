/*
 * Builds the form for the app's general behaviour: each section method creates its controls and
 * binds them to stored settings. Which conditional rows are visible is worked out from the current
 * settings in one function that touches no widget, and showRows() carries the answer to the rows.
 * The constructor first builds the sections, then observes the settings behind those conditions,
 * then calls showRows(), which needs the row pointers the sections have stored. Rows are hidden
 * rather than removed, so they are built only once. The titled sliders' labels share a width,
 * which is measured again as rows come and go.
 */
#include "Vell/UI/Settings/GeneralSettingsPane.h"

#include "Vell/Settings/AdvancedSettings.h"
#include "Vell/Settings/GeneralSettings.h"
#include "Vell/UI/Kit/AnnotationView.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SecondsLabel.h"
#include "Vell/UI/Kit/SettingsPaneRows.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelControlRow.h"
#include "Vell/UI/Kit/ZelForm.h"
#include "Vell/UI/Kit/ZelMetrics.h"
#include "Vell/UI/Kit/ZelPicker.h"
#include "Vell/UI/Kit/ZelSection.h"
#include "Vell/UI/Kit/ZelSlider.h"
#include "Vell/UI/Kit/ZelSliderModel.h"
#include "Vell/UI/Settings/GeneralSettingsRows.h"
#include "Vell/UI/Settings/LaunchAtLoginToggle.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

namespace vell {

namespace {

// The sliders start at 0, so the delay runs from 0 to 1 in steps of 0.1 and the intervals from 0
// to 30 in whole steps. Both kinds are shown as seconds through SecondsLabel.
constexpr double kHoverDelayUpper = 1;
constexpr double kHoverDelayStep = 0.1;
constexpr double kIntervalUpper = 30;
constexpr double kIntervalStep = 1;

QLabel* makeHeader(const QString& text) { return new QLabel(text); }

// An empty header passes nullptr instead of an empty label; the first section is made this way.
ZelSection* makeSection(const QString& header = {}) {
    return new ZelSection(true, header.isEmpty() ? nullptr : makeHeader(header));
}

// There is no default case, so a compiler with switch warnings on points here when a strategy is
// added.
QString strategyDescription(RehideStrategy strategy) {
    switch (strategy) {
    case RehideStrategy::smart:
        return localizedText("Menu bar items are rehidden using a smart algorithm, or after the interval below.");
    case RehideStrategy::timed:
        return localizedText("Menu bar items are rehidden after a fixed amount of time.");
    case RehideStrategy::focusedApp:
        return localizedText("Menu bar items are rehidden when the focused app changes.");
    }
    // Reached only by a value outside the cases above, which then gets an empty description.
    return {};
}

}  // namespace

// A setting newly read here must also be observed in the constructor, or the rows will not follow
// its changes.
GeneralSettingsPaneRows generalSettingsPaneRows(const GeneralSettings& settings, const AdvancedSettings& advanced) {
    const bool alwaysHidden = advanced.enableAlwaysHiddenSection.get();
    const bool autoRehide = settings.autoRehide.get();
    // With the always-hidden section off, the note takes the place of both gesture rows. The
    // icon's double-click also needs the icon to be shown. The interval needs automatic rehiding
    // and a strategy that uses time: smart and timed show it, while focusedApp leaves the strategy
    // picker alone.
    return {
        .optionClickGesture = alwaysHidden,
        .iconDoubleClickGesture = alwaysHidden && settings.showZelIcon.get(),
        .gesturesNote = !alwaysHidden,
        .doubleClickForAlwaysHidden = alwaysHidden && settings.showOnClick.get(),
        .hoverDelay = settings.showOnHover.get(),
        .rehideStrategy = autoRehide,
        .rehideInterval = autoRehide && settings.rehideStrategy.get() != RehideStrategy::focusedApp,
    };
}

GeneralSettingsPane::GeneralSettingsPane(const GeneralSettingsPaneDependencies& dependencies, QWidget* parent)
    : QWidget(parent), dependencies_(dependencies) {
    setObjectName("generalSettingsPane");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new ZelForm;
    form->addSection(makeFirstSection());
    form->addSection(makeIconSection());
    form->addSection(makeMenuBarAreaSection());
    form->addSection(makeRearrangingSection());
    form->addSection(makeRevealingSection());
    layout->addWidget(form);

    GeneralSettings& settings = dependencies_.settings;
    AdvancedSettings& advanced = dependencies_.advancedSettings;
    // Generic, because it receives a bool from some settings and a RehideStrategy from another.
    // The value is ignored, since showRows() reads the settings again.
    const auto showRowsAgain = [this](const auto&) { showRows(); };
    // These are the bool settings that generalSettingsPaneRows() reads. The strategy is observed
    // separately below, as its observable has another type and cannot join this list.
    for (const Observable<bool>* condition :
         {&advanced.enableAlwaysHiddenSection.observable(), &settings.showZelIcon.observable(),
          &settings.showOnClick.observable(), &settings.showOnHover.observable(), &settings.autoRehide.observable()}) {
        subscriptions_.add(condition->observe(showRowsAgain));
    }
    subscriptions_.add(settings.rehideStrategy.observable().observe(showRowsAgain));
    // Sets the first state without waiting for a change. It must come after the sections are made,
    // as it dereferences the rows they store.
    showRows();
}

// Defined here, where ZelSliderModel is a complete type, which deleting the models through their
// unique_ptrs requires.
GeneralSettingsPane::~GeneralSettingsPane() = default;

// These rows stay visible whatever the settings are, so none of them is kept in a member.
QWidget* GeneralSettingsPane::makeFirstSection() {
    GeneralSettings& settings = dependencies_.settings;
    auto* section = makeSection();
    section->addRow(new LaunchAtLoginToggle(dependencies_.loginItem));
    section->addRow(described(
        makeSettingSwitch("simpleMode", localizedText("Simple Mode"), settings.simpleMode, subscriptions_),
        localizedText("Shows only the essential settings. All features keep working and keep their configuration.")));
    section->addRow(described(makeSettingSwitch("showSettingDescriptions", localizedText("Show setting descriptions"),
                                                settings.showSettingDescriptions, subscriptions_),
                              localizedText("Explains what a setting does directly beneath it, like this text.")));
    section->addRow(described(
        makeSettingSwitch("hideDockIconWhenToggling", localizedText("Hide Dock icon when toggling the menu bar"),
                          settings.hideDockIconWhenToggling, subscriptions_),
        localizedText("Keep the app's icon out of the Dock when showing or hiding hidden menu bar items. If they "
                      "need extra space, they open in the Vell Bar instead of hiding the app menus. Settings "
                      "windows still appear normally.")));
    return section;
}

// The gesture rows and the note are built alike whatever the present state; showRows() then shows
// either the note or the gestures, never both.
QWidget* GeneralSettingsPane::makeIconSection() {
    AdvancedSettings& advanced = dependencies_.advancedSettings;
    auto* section = makeSection(appNamedText("%@ icon"));
    section->addRow(new ShowZelIconRow(dependencies_.settings, dependencies_.fileAccess));
    optionClickGesture_ = makeSettingSwitch("useOptionClickToShowAlwaysHiddenSection",
                                            localizedText("Use Option-click to open always-hidden section"),
                                            advanced.useOptionClickToShowAlwaysHiddenSection, subscriptions_);
    section->addRow(optionClickGesture_);
    iconDoubleClickGesture_ = makeSettingSwitch("useDoubleClickToShowAlwaysHiddenSection",
                                                appNamedText("Double-click %@ icon to open always-hidden section"),
                                                advanced.useDoubleClickToShowAlwaysHiddenSection, subscriptions_);
    section->addRow(iconDoubleClickGesture_);
    auto* note = new QLabel(
        localizedText("Enable the always-hidden section in Layout to configure icon gestures for that section."));
    note->setObjectName("iconGesturesNote");
    note->setFont(sharedFonts::subheadline());
    note->setWordWrap(true);
    // Takes its colour from the palette's placeholder role, so the note looks secondary and
    // follows a palette change.
    note->setForegroundRole(QPalette::PlaceholderText);
    note->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    gesturesNote_ = note;
    section->addRow(gesturesNote_);
    return section;
}

QWidget* GeneralSettingsPane::makeMenuBarAreaSection() {
    GeneralSettings& settings = dependencies_.settings;
    AdvancedSettings& advanced = dependencies_.advancedSettings;
    auto* section = makeSection(localizedText("Empty menu bar area"));
    // Both click options share one form row, so hiding the double-click part shrinks that row
    // while "Show on click" stays in place.
    auto* clicks = new QWidget;
    auto* stack = new QVBoxLayout(clicks);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(zelMetrics::kControlSpacing);
    stack->addWidget(
        described(makeSettingSwitch("showOnClick", localizedText("Show on click"), settings.showOnClick, subscriptions_),
                  localizedText("Click an empty area of the menu bar to show hidden menu bar items.")));
    // The member keeps the described widget rather than the bare switch, so hiding it takes the
    // explanation away too.
    doubleClickForAlwaysHidden_ = described(
        makeSettingSwitch("showOnDoubleClick", localizedText("Double-click for always-hidden"),
                          settings.showOnDoubleClick, subscriptions_),
        localizedText("Double-click an empty area of the menu bar to show always-hidden menu bar items."));
    stack->addWidget(doubleClickForAlwaysHidden_);
    section->addRow(clicks);
    section->addRow(
        described(makeSettingSwitch("showOnHover", localizedText("Show on hover"), settings.showOnHover, subscriptions_),
                  localizedText("Hover over an empty area of the menu bar to show hidden menu bar items.")));
    // Kept for showRows(), which shows the delay only while "Show on hover" is on. Here too the
    // member covers the explanation along with the slider.
    hoverDelay_ = described(
        makeLabelledSlider("showOnHoverDelay", "Show on hover delay", kHoverDelayUpper, kHoverDelayStep,
                           advanced.showOnHoverDelay),
        localizedText("The amount of time to wait before showing on hover."));
    section->addRow(hoverDelay_);
    section->addRow(described(
        makeSettingSwitch("showOnScroll", localizedText("Show on scroll"), settings.showOnScroll, subscriptions_),
        localizedText("Scroll or swipe in the menu bar to show hidden menu bar items.")));
    return section;
}

// The one switch here is stored with the advanced settings and depends on no other setting to be
// visible.
QWidget* GeneralSettingsPane::makeRearrangingSection() {
    auto* section = makeSection(localizedText("While rearranging"));
    section->addRow(makeSettingSwitch("showAllSectionsOnUserDrag",
                                      localizedText("Show all sections when ⌘ Command + dragging menu bar items"),
                                      dependencies_.advancedSettings.showAllSectionsOnUserDrag, subscriptions_));
    return section;
}

QWidget* GeneralSettingsPane::makeRevealingSection() {
    GeneralSettings& settings = dependencies_.settings;
    auto* section = makeSection(localizedText("After revealing"));
    section->addRow(new AutoRehideRow(settings));

    // The picker and the interval share one form row: with focusedApp only the interval is hidden,
    // and with automatic rehiding off both are.
    auto* strategyAndInterval = new QWidget;
    auto* stack = new QVBoxLayout(strategyAndInterval);
    stack->setContentsMargins(0, 0, 0, 0);
    // The binding's closures outlive this method but may still capture `settings` by reference,
    // because it names the settings object reached through the dependencies, not a local copy.
    auto* picker = ZelPicker::make<RehideStrategy>(
        localizedText("Strategy"),
        ViewBinding<RehideStrategy>{[&settings] { return settings.rehideStrategy.get(); },
                                    [&settings](RehideStrategy strategy) { settings.rehideStrategy.set(strategy); }},
        {{localizedText("Smart").toStdString(), {}, RehideStrategy::smart},
         {localizedText("Timed").toStdString(), {}, RehideStrategy::timed},
         {localizedText("Focus").toStdString(), {}, RehideStrategy::focusedApp}});
    picker->setObjectName("rehideStrategy");
    // Starts with the present strategy's text. The description label is kept on its own so that
    // showRows() can replace the text when the strategy changes.
    auto* annotated = new AnnotationView(picker, strategyDescription(settings.rehideStrategy.get()));
    rehideStrategyDescription_ = annotated->description();
    rehideStrategy_ = annotated;
    stack->addWidget(rehideStrategy_);

    // A bare slider without a title label, so it takes no part in the label alignment.
    rehideInterval_ = makeSecondsSlider("rehideInterval", kIntervalUpper, kIntervalStep, settings.rehideInterval);
    stack->addWidget(rehideInterval_);
    section->addRow(strategyAndInterval);

    // Stays visible even with automatic rehiding off, as it concerns items opened one at a time
    // and showRows() does not touch it.
    section->addRow(described(
        makeLabelledSlider("tempShowInterval", "Hide opened items again after", kIntervalUpper, kIntervalStep,
                           settings.tempShowInterval),
        appNamedText("How long a hidden menu bar item you open from search or the %@ Bar stays in the menu bar after "
                     "its menu closes.")));
    return section;
}

// `setting` must outlive the pane, since the closures made here hold it by reference. The model
// sits behind a unique_ptr, so the address given to the slider stays the same when the vector
// grows for the next one.
ZelSlider* GeneralSettingsPane::makeSecondsSlider(const char* name, double upper, double step,
                                                  StoredSetting<double>& setting) {
    auto* model = sliderModels_
                      .emplace_back(std::make_unique<ZelSliderModel>(
                          ViewBinding<double>{[&setting] { return setting.get(); },
                                              [&setting](double value) { setting.set(value); }},
                          ZelSliderModel::Range{0, upper}, step))
                      .get();
    // The label text is taken from the stored value here, so it is right before any change is
    // observed.
    auto* slider = new ZelSlider(*model, {.valueLabel = SecondsLabel::secondsText(setting.get())}, dependencies_.host);
    slider->setObjectName(name);
    // Follows the setting rather than the slider, so a value set elsewhere also reaches the label
    // and the drawing. The closure holds a raw slider pointer; the pane's members, the
    // subscriptions among them, are destroyed before QWidget's destructor deletes the child
    // widgets.
    subscriptions_.add(setting.observable().observe([slider](double value) {
        slider->valueLabel()->setText(SecondsLabel::secondsText(value));
        slider->update();
    }));
    return slider;
}

// `label` is the text before localization and is looked up here. The title's object name is built
// from `name`, so "tempShowInterval" gives "tempShowIntervalLabel".
QWidget* GeneralSettingsPane::makeLabelledSlider(const char* name, const char* label, double upper, double step,
                                                 StoredSetting<double>& setting) {
    auto* row = new QWidget;
    QLabel* title = layOutControlRow(*row, localizedText(label), makeSecondsSlider(name, upper, step, setting));
    title->setObjectName(QString(name) + "Label");
    // Registers the title for measureSliderLabels(); a label left out here would not line up with
    // the others.
    sliderLabels_.push_back(title);
    return row;
}

// Works out every condition again on each call, so the observers need not say which setting
// changed.
void GeneralSettingsPane::showRows() {
    const GeneralSettingsPaneRows rows = generalSettingsPaneRows(dependencies_.settings, dependencies_.advancedSettings);
    optionClickGesture_->setVisible(rows.optionClickGesture);
    iconDoubleClickGesture_->setVisible(rows.iconDoubleClickGesture);
    gesturesNote_->setVisible(rows.gesturesNote);
    doubleClickForAlwaysHidden_->setVisible(rows.doubleClickForAlwaysHidden);
    hoverDelay_->setVisible(rows.hoverDelay);
    rehideStrategy_->setVisible(rows.rehideStrategy);
    rehideInterval_->setVisible(rows.rehideInterval);
    // Set even while the strategy row is hidden, so the text is already right when the row comes
    // back.
    rehideStrategyDescription_->setText(strategyDescription(dependencies_.settings.rehideStrategy.get()));
    // Comes after the visibility changes, because only labels in rows now shown are measured.
    measureSliderLabels();
}

void GeneralSettingsPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Starts afresh with each showing, so a wide label whose row has since been hidden no longer
    // sets the width. If the hover delay's label needs 180 and the other 120, both get 180; once
    // the hover delay is hidden, the next showing gives both 120.
    maxSliderLabelWidth_ = 0;
    measureSliderLabels();
}

void GeneralSettingsPane::measureSliderLabels() {
    // The width only grows while the pane is on screen; each label takes at least the widest one shown.
    for (QLabel* label : sliderLabels_) {
        // isVisibleTo() tells whether the label would show along with the pane, so it also works
        // in the constructor, where isVisible() would still be false. The size hint does not
        // include the minimum width set below, so an earlier widening does not feed back into the
        // measurement.
        if (label->isVisibleTo(this)) maxSliderLabelWidth_ = std::max(maxSliderLabelWidth_, label->sizeHint().width());
    }
    // Hidden labels get the width as well, so a row that appears later lines up with the rest.
    for (QLabel* label : sliderLabels_) label->setMinimumWidth(maxSliderLabelWidth_);
}

}  // namespace vell
