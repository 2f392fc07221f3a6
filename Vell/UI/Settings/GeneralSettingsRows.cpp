/*
 * Each row puts its controls in a bare column and ties them to the settings both ways: a person's
 * change goes to the setting, and a published value comes back to the control. The gesture buttons
 * are wired here by hand, while the plain switches leave it to makeSettingSwitch. The icon row
 * also builds and drops its picker as the published value changes. Each row holds its
 * subscriptions as a member, which C++ destroys before the QWidget base deletes the child controls
 * that the callbacks point to.
 */
#include "Vell/UI/Settings/GeneralSettingsRows.h"

#include "Vell/Settings/GeneralSettings.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SettingsPaneRows.h"
#include "Vell/UI/Kit/ZelControlRow.h"
#include "Vell/UI/Settings/ZelIconPicker.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vell {

namespace {

QVBoxLayout* bareColumn(QWidget& row) {
    auto* layout = new QVBoxLayout(&row);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// Both lambdas keep plain references: one to the setting, which must outlive the button, and one
// to the button, which must outlive the subscription. The button comes back without a parent and
// is owned once a layout takes it.
QPushButton* makeGestureButton(const char* name, const char* title, const char* tooltip, StoredSetting<bool>& setting,
                               SubscriptionSet& subscriptions) {
    auto* button = new QPushButton(localizedText(title));
    button->setObjectName(name);
    button->setCheckable(true);
    button->setToolTip(localizedText(tooltip));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    styleAsToggleButton(*button);
    QObject::connect(button, &QPushButton::toggled, button, [&setting](bool on) { setting.set(on); });
    subscriptions.add(setting.observable().publisher().sink([button](bool on) {
        // setChecked emits toggled when the state changes, which would write the value back to the
        // setting while it is still being published.
        const QSignalBlocker quiet(button);
        button->setChecked(on);
    }));
    return button;
}

}  // namespace

AutoRehideRow::AutoRehideRow(GeneralSettings& settings, QWidget* parent) : QWidget(parent) {
    bareColumn(*this)->addWidget(
        makeSettingSwitch("autoRehide", localizedText("Automatically rehide"), settings.autoRehide, subscriptions_));
}

// The three buttons are checkable but not exclusive, so several gestures can be on at the same
// time.
ShowHiddenItemsOnRow::ShowHiddenItemsOnRow(GeneralSettings& settings, QWidget* parent) : QWidget(parent) {
    auto* group = new QWidget;
    group->setObjectName("showHiddenItemsOnGroup");
    auto* buttons = new QHBoxLayout(group);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->addWidget(makeGestureButton("showOnClickButton", "Click",
                                         "Click an empty area of the menu bar to show hidden menu bar items.",
                                         settings.showOnClick, subscriptions_));
    buttons->addWidget(makeGestureButton("showOnHoverButton", "Hover",
                                         "Hover over an empty area of the menu bar to show hidden menu bar items.",
                                         settings.showOnHover, subscriptions_));
    buttons->addWidget(makeGestureButton("showOnScrollButton", "Scroll",
                                         "Scroll or swipe in the menu bar to show hidden menu bar items.",
                                         settings.showOnScroll, subscriptions_));
    group->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QWidget;
    layOutControlRow(*row, localizedText("Show hidden items on"), group);
    bareColumn(*this)->addWidget(described(
        row, localizedText("Show hidden menu bar items by clicking, hovering, or scrolling in an empty area of the "
                           "menu bar.")));
}

ShowZelIconRow::ShowZelIconRow(GeneralSettings& settings, SecurityScopedResources& fileAccess, QWidget* parent)
    : QWidget(parent), settings_(settings), fileAccess_(fileAccess), layout_(bareColumn(*this)) {
    auto* toggle = makeSettingSwitch("showZelIcon", appNamedText("Show %@ icon"), settings.showZelIcon, subscriptions_);
    layout_->addWidget(described(toggle, appNamedText("Show the %@ icon in the menu bar. Click to show hidden items, "
                                                      "double-click for always-hidden, and right-click for settings.")));
    // Subscribed once the switch is in the layout, since showPicker appends and the picker has to
    // end up below it.
    subscriptions_.add(settings.showZelIcon.observable().publisher().sink([this](bool shown) { showPicker(shown); }));
}

void ShowZelIconRow::showPicker(bool shown) {
    // A repeated value changes nothing: with true and a picker already there, the same picker
    // stays, with whatever it is showing.
    if (shown == (picker_ != nullptr)) return;
    if (!shown) {
        // Its open panel and alert end with it.
        picker_->hide();
        // Deletion waits for the event loop, so a call still running inside the picker can return.
        // Clearing picker_ at once lets the next true build a new picker even before the old one
        // is gone.
        picker_->deleteLater();
        picker_ = nullptr;
        return;
    }
    picker_ = new ZelIconPicker(settings_, fileAccess_);
    // The picker was made without a parent; adding it to the layout makes it this row's child.
    layout_->addWidget(picker_);
}

}  // namespace vell
