#pragma once

#include "Platform/Concurrency/SubscriptionSet.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Shared/WindowServer/UUID.h"
#include "Vell/Profiles/Records/ProfileMetadata.h"
#include "Vell/Settings/AutomationHookSettings.h"
#include "Vell/Settings/AutomationSettings.h"
#include "Vell/UI/Kit/AfterControlHandling.h"
#include "Vell/UI/Settings/HookRow.h"

#include <QWidget>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vell {

class NotificationCenter;
class ProfileManager;
class SettingsURIConsent;
class UserDefaults;
class Workspace;
class ZelSection;

// What the Automation pane works with, all of which outlives it.
struct AutomationSettingsPaneDependencies {
    // Where the whitelisted applications' names and icons are found.
    Workspace& workspace;
    // Where the URL scheme announces a changed whitelist.
    NotificationCenter& notificationCenter;
    // The application's own domain: the switch, the whitelist and the global hooks.
    UserDefaults& defaults;
    // The saved profiles, whose files hold the per-profile hooks.
    ProfileManager& profiles;
    // The senders the person denied in this run, which the pane lets them be asked about again.
    SettingsURIConsent& consent;
    // Logs the failed saves of per-profile hooks; the process's own log by default.
    DiagLog log{"AutomationSettingsPane"};
};

// The settings pane of the settings URL scheme and the profile hooks: the scheme's switch; while it is on, the
// whitelisted applications with their remove buttons, the field that adds one by bundle identifier, the senders
// denied until the application quits (while there are any) with the button that lets them be asked again, and how
// the consent works; then the global hooks, the selected profile's hooks and the hooks' environment. Each pane reads
// the stored values afresh into models of its own and hands every change to them, or to the profile's file, at
// once. Main thread only.
class AutomationSettingsPane : public QWidget {
public:
    explicit AutomationSettingsPane(AutomationSettingsPaneDependencies dependencies, QWidget* parent = nullptr);
    ~AutomationSettingsPane() override;

    // The error the add action shows for `text` with the list as it is; none when the identifier can be added.
    static std::optional<std::string> addError(std::string_view text,
                                               const std::vector<AutomationSettings::WhitelistedApp>& apps);
    // The profile the per-profile hooks show when the pane appears: the one chosen, else the active one, else the
    // first; none without profiles.
    static std::optional<UUID> selectionOnAppear(const std::optional<UUID>& selected, const std::optional<UUID>& active,
                                                 const std::vector<ProfileMetadata>& profiles);
    // After the profile list changed: a chosen profile that is gone is replaced as on appearing; none stays none.
    static std::optional<UUID> selectionAfterChange(const std::optional<UUID>& selected,
                                                    const std::optional<UUID>& active,
                                                    const std::vector<ProfileMetadata>& profiles);

    AutomationSettings& settings() { return settings_; }
    AutomationHookSettings& hookSettings() { return hookSettings_; }
    const std::optional<UUID>& selectedHookProfileID() const { return selectedHookProfileID_; }
    void selectHookProfile(const std::optional<UUID>& id);
    int profileHookRevision() const { return profileHookRevision_; }
    int hookLabelWidth() const { return hookLabelWidth_; }

    QCheckBox* schemeSwitch() const { return schemeSwitch_; }
    QWidget* disabledPill() const { return disabledPill_; }
    // The sections shown only while the scheme is on.
    QWidget* whitelistSection() const { return whitelistSection_; }
    QWidget* addSection() const { return addSection_; }
    QWidget* deniedSection() const { return deniedSection_; }
    QLabel* deniedSendersText() const { return deniedSendersText_; }
    QPushButton* forgetDenialsButton() const { return forgetDenialsButton_; }
    QWidget* howItWorksSection() const { return howItWorksSection_; }
    QLabel* whitelistCount() const { return whitelistCount_; }
    QLineEdit* bundleIdentifierField() const { return bundleIdentifierField_; }
    QPushButton* addButton() const { return addButton_; }
    QLabel* addErrorLabel() const { return addErrorLabel_; }
    // The global rows, then the per-profile rows while a profile is chosen.
    std::vector<HookRow*> hookRows() const;
    QWidget* profileHooksContent() const { return profileHooksContent_; }

    // The add action, as "Add" runs it.
    void addWhitelistedApp();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeSchemeSection();
    QWidget* makeWhitelistSection();
    QWidget* makeAddSection();
    QWidget* makeDeniedSection();
    QWidget* makeHowItWorksSection();
    QWidget* makeGlobalHooksSection();
    QWidget* makeProfileHooksSection();
    QWidget* makeEnvironmentSection();
    QWidget* makeWhitelistRow(const AutomationSettings::WhitelistedApp& app);
    QWidget* makeProfileHooksContent();
    void showWhitelist();
    void showSchemeState();
    void updateAddButton();
    void rebuildProfileHooks();
    void saveProfileHook(const std::optional<HookScript>& hook, HookPhase phase, const UUID& id);
    void alignHookLabels();

    AutomationSettingsPaneDependencies dependencies_;
    AutomationSettings settings_;
    AutomationHookSettings hookSettings_;
    bool isShowingAddError_ = false;
    std::string addErrorMessage_;
    std::optional<UUID> selectedHookProfileID_;
    int profileHookRevision_ = 0;
    int hookLabelWidth_ = HookLabelWidthKey::minimumWidth;
    bool hasAppeared_ = false;

    QCheckBox* schemeSwitch_ = nullptr;
    QWidget* disabledPill_ = nullptr;
    QWidget* whitelistSection_ = nullptr;
    QWidget* addSection_ = nullptr;
    QWidget* howItWorksSection_ = nullptr;
    QLabel* whitelistCount_ = nullptr;
    QWidget* whitelistRows_ = nullptr;
    QLineEdit* bundleIdentifierField_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QLabel* addErrorLabel_ = nullptr;
    QWidget* deniedSection_ = nullptr;
    QLabel* deniedSendersText_ = nullptr;
    QPushButton* forgetDenialsButton_ = nullptr;
    std::vector<HookRow*> globalRows_;
    // The rows of the per-profile content now shown.
    std::vector<HookRow*> profileRows_;
    ZelSection* profileHooksSection_ = nullptr;
    QWidget* profileHooksContent_ = nullptr;
    // A whitelist row's remove button, or a hook row's own buttons and picker, may be what asks for these.
    ViewUpdateAfterHandling whitelistUpdate_{*this, [this] { showWhitelist(); }};
    ViewUpdateAfterHandling profileHooksUpdate_{*this, [this] { rebuildProfileHooks(); }};
    SubscriptionSet subscriptions_;
};

}  // namespace vell
