#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/SubscriptionSet.h"
#include "Vell/UI/Kit/AfterControlHandling.h"
#include "Vell/UI/Layout/LayoutBarsSection.h"
#include "Vell/UI/Layout/LayoutResetControls.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QPushButton;

namespace vell {

class GeneralSettings;
class LoginItemService;
class Permission;
class SecurityScopedResources;
class ZelSection;

// What the Simple mode pane edits and works with, all of which outlive it.
struct SimpleModeSettingsPaneDependencies {
    GeneralSettings& settings;
    // True while the system hides the menu bar automatically.
    const Observable<bool>& isMenuBarHiddenBySystem;
    // What the layout bars and the reset controls are made with, each time they are made.
    std::function<LayoutBarsSectionDependencies()> layoutBars;
    std::function<LayoutResetControlsDependencies()> layoutReset;
    LayoutResetControlsInputs layoutResetInputs;
    LoginItemService& loginItem;
    SecurityScopedResources& fileAccess;
    // Accessibility, then Screen Recording.
    std::vector<Permission*> permissions;
    // The person's check for updates, and the version the About line names.
    std::function<void()> checkForUpdates;
    std::string version;
};

// The whole settings window while simple mode is on: the layout bars with the reset controls (or, while the system
// hides the menu bar automatically, why they are not offered); "Behavior"; the application's own section with
// "Launch at Login", its icon and the switch back to every setting; "Permissions", with a row to enable each
// missing one, only while one is missing; "About" with the version and "Check for Updates". Every control edits the
// same settings as the full panes. Main thread only.
class SimpleModeSettingsPane final : public QWidget {
public:
    explicit SimpleModeSettingsPane(SimpleModeSettingsPaneDependencies dependencies, QWidget* parent = nullptr);
    ~SimpleModeSettingsPane() override;

    // The layout block: the text in place of the layout, or the bars and the reset controls.
    QWidget* hiddenMenuBarNotice() const { return hiddenMenuBarNotice_; }
    LayoutBarsSection* layoutBars() const { return layoutBars_; }
    LayoutResetControls* layoutReset() const { return layoutReset_; }
    // The "Permissions" section, and the row's "Enable" of each missing permission, in order.
    ZelSection* permissionsSection() const { return permissionsSection_; }
    const std::vector<QPushButton*>& enableButtons() const { return enableButtons_; }
    QPushButton* checkForUpdatesButton() const { return checkForUpdates_; }

private:
    QWidget* makeHiddenMenuBarNotice();
    QWidget* makeBehaviorSection();
    QWidget* makeApplicationSection();
    QWidget* makePermissionsSection();
    QWidget* makeAboutSection();
    void showLayoutBlock();
    void showPermissions();

    SimpleModeSettingsPaneDependencies dependencies_;
    QWidget* hiddenMenuBarNotice_ = nullptr;
    LayoutBarsSection* layoutBars_ = nullptr;
    LayoutResetControls* layoutReset_ = nullptr;
    ZelSection* permissionsSection_ = nullptr;
    QWidget* permissionRows_ = nullptr;
    std::vector<QPushButton*> enableButtons_;
    QPushButton* checkForUpdates_ = nullptr;
    // A row's "Enable" may be what grants its permission.
    ViewUpdateAfterHandling permissionsUpdate_{*this, [this] { showPermissions(); }};
    SubscriptionSet subscriptions_;
};

}  // namespace vell
