/*
 * Builds a collapsible group of switches bound to advanced settings and keeps its open state in
 * one place, the disclosure button's checked flag. Clicks, callers of setExpanded and requests
 * from the navigation state all end in setExpanded, which brings the arrow and the content's
 * visibility in line with that flag. A pending request is looked for at the first show and again
 * when the request changes. One switch has a visibility of its own, driven by the overflow
 * setting.
 */
#include "Vell/UI/Layout/MenuBarLayoutAdvancedControls.h"

#include "Vell/Foundation/AppNavigationState.h"
#include "Vell/Settings/AdvancedSettings.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SettingsPaneRows.h"
#include "Vell/UI/Kit/SettingsSwitchRow.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace vell {

namespace {

// The label is translated here, while the description comes as finished text, since one of the
// callers puts the app's name into it. The row has no parent until a layout takes it.
SettingsSwitchRow* makeSwitch(const char* name, const char* label, StoredSetting<bool>& setting,
                              const QString& description) {
    auto* row = new SettingsSwitchRow(localizedText(label), setting, description);
    row->setObjectName(name);
    return row;
}

}  // namespace

MenuBarLayoutAdvancedControls::MenuBarLayoutAdvancedControls(AdvancedSettings& settings,
                                                             AppNavigationState& navigation, QWidget* parent)
    : ZelSection(true, nullptr, nullptr, parent), navigation_(navigation) {
    setObjectName("advancedLayoutControls");
    auto* group = new QWidget;
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    disclosure_ = new QToolButton;
    disclosure_->setObjectName("advancedLayoutControlsDisclosure");
    disclosure_->setText(localizedText("Advanced layout controls"));
    disclosure_->setCheckable(true);
    disclosure_->setAutoRaise(true);
    disclosure_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    disclosure_->setArrowType(Qt::RightArrow);
    layout->addWidget(disclosure_, 0, Qt::AlignLeading);

    content_ = new QWidget;
    auto* switches = new QVBoxLayout(content_);
    switches->setContentsMargins(0, 0, 0, 0);
    switches->addWidget(makeSwitch("showAppIcons", "Show app icons instead of live previews",
                                   settings.alwaysUseAppIconForMenuBarItems,
                                   appNamedText("Draw each menu bar item as its app's icon everywhere %@ shows it. "
                                                "Items whose app cannot be identified keep their live preview.")));
    switches->addWidget(
        makeSwitch("arrangeItems", "Arrange menu bar items.", settings.automaticArrangementEnabled,
                   localizedText("Items can also be arranged by \u2318 Command + dragging them in the menu bar.")));
    switches->addWidget(makeSwitch(
        "enableOverflow", "Enable menu bar item overflow", settings.enableMenuBarItemOverflow,
        localizedText("Move menu bar items from the visible section into the hidden section when they don't fit "
                      "beside the notch on a notched display. Disable to keep the saved profile layout exactly as "
                      "authored even when items would otherwise be pushed under the notch.")));
    overflowBar_ = makeSwitch(
        "useVellBarOnOverflow", "Use the Vell Bar while items are overflowed", settings.useVellBarOnNotchOverflow,
        localizedText("Reveal hidden items through the Vell Bar while overflow has items ejected. The visible row has "
                      "no room left beside the notch at that point, so expanding the hidden section inline cannot "
                      "show them. Disable to always follow the per-display Vell Bar setting."));
    // The row goes into the content before its visibility is driven below; a widget shown without
    // a parent would open as a window of its own.
    switches->addWidget(overflowBar_);
    layout->addWidget(content_);
    addRow(group);

    // The button starts unchecked, so this changes no check state; it hides the content and sets
    // the arrow to match before clicks are connected.
    setExpanded(false);
    connect(disclosure_, &QToolButton::toggled, this, [this](bool expanded) { setExpanded(expanded); });
    // This sets the row's own visibility, apart from that of the content around it. A row hidden
    // here stays hidden when the section opens, and one made visible while the section is closed
    // appears only once it opens.
    changes_.add(settings.enableMenuBarItemOverflow.observable().publisher().sink(
        [row = overflowBar_](bool overflow) { row->setVisible(overflow); }));
    changes_.add(navigation_.requestedSettingsDisclosure.observe(
        [this](const std::optional<SettingsDisclosure>&) { honourRequest(); }));
}

bool MenuBarLayoutAdvancedControls::isExpanded() const { return disclosure_->isChecked(); }

void MenuBarLayoutAdvancedControls::setExpanded(bool expanded) {
    // Changing the check emits toggled, which calls this method again; the flag then matches, so
    // the nested call goes no deeper. The outer call repeats the same arrow and visibility, which
    // changes nothing.
    if (disclosure_->isChecked() != expanded) disclosure_->setChecked(expanded);
    disclosure_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    content_->setVisible(expanded);
}

void MenuBarLayoutAdvancedControls::showEvent(QShowEvent* event) {
    ZelSection::showEvent(event);
    // Later shows, such as coming back to the pane, must not look for a request again; changes
    // after construction reach honourRequest through the observer.
    if (wasShown_) return;
    wasShown_ = true;
    honourRequest();
}

void MenuBarLayoutAdvancedControls::honourRequest() {
    // An empty request compares unequal to the value, so both no request and one for another
    // disclosure leave here untouched.
    if (navigation_.requestedSettingsDisclosure.get() != SettingsDisclosure::advancedLayoutControls) return;
    // Cleared before opening, so that one request opens the section once. If this change calls the
    // observer again, it finds nothing pending and returns.
    navigation_.requestedSettingsDisclosure.set(std::nullopt);
    setExpanded(true);
}

}  // namespace vell
