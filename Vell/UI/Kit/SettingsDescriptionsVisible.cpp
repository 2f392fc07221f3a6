/*
 * Keeps the flag as a dynamic property and looks it up through the parents, so the nearest widget
 * that sets it wins.
 */
#include "Vell/UI/Kit/SettingsDescriptionsVisible.h"

#include <QVariant>
#include <QWidget>

namespace vell {

namespace {

constexpr char kDescriptionsVisibleProperty[] = "settingsDescriptionsVisible";

}  // namespace

void setSettingsDescriptionsVisible(QWidget& root, bool visible) {
    root.setProperty(kDescriptionsVisibleProperty, visible);
    // The property is already set here, so followers that read it back see the new value.
    for (QWidget* inside : root.findChildren<QWidget*>()) {
        if (auto* follower = dynamic_cast<SettingsDescriptionsFollower*>(inside)) {
            follower->settingsDescriptionsVisibilityChanged();
        }
    }
}

bool settingsDescriptionsVisible(const QWidget& view) {
    for (const QWidget* around = &view; around; around = around->parentWidget()) {
        const QVariant value = around->property(kDescriptionsVisibleProperty);
        // An unset property gives an invalid variant, so a stored false still ends the walk.
        if (value.isValid()) return value.toBool();
    }
    return true;
}

}  // namespace vell
