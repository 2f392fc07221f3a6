#pragma once

class QWidget;

namespace vell {

// Whether the settings' explanatory texts show: a value set on a widget for everything inside it, as the settings
// window sets it from the person's "ShowSettingDescriptions". A widget inside none that set it sees true.
// Main thread only.
//
// Typical use:
//     setSettingsDescriptionsVisible(*window, general.showSettingDescriptions.get());
//     if (settingsDescriptionsVisible(*annotation)) ...
void setSettingsDescriptionsVisible(QWidget& root, bool visible);
bool settingsDescriptionsVisible(const QWidget& view);

// A widget that shows or hides something by the value: told when it is set on a widget around it.
class SettingsDescriptionsFollower {
public:
    virtual void settingsDescriptionsVisibilityChanged() = 0;

protected:
    ~SettingsDescriptionsFollower() = default;
};

}  // namespace vell
