#pragma once

#include "Platform/Concurrency/SubscriptionSet.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Shared/Diagnostics/DiagnosticLogger.h"
#include "Shared/Diagnostics/RotationPolicy.h"
#include "Vell/Settings/LogRotationInterval.h"
#include "Vell/Settings/SectionDividerStyle.h"
#include "Vell/Settings/StoredSetting.h"
#include "Vell/Vocabulary/ExternalSettingsChange.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vell {

// The advanced options: the always-hidden section and its gestures, the section dividers, the application
// menus, the secondary context menu, hover and tooltip delays, the refresh of item images, zen mode while
// presenting, the diagnostic log, notch overflow, automatic arrangement, click delivery, the search panel, and
// how items show and surface. Each option is a StoredSetting under the write rule, named as the option.
//
// Made with built-in values, reading nothing; the settings' set-up loads the stored values (loadInitialState)
// and then follows the changes the settings URL scheme announces (subscribeToExternalChanges). The four
// logging options also drive the diagnostic log and the item service's copy of its configuration.
// Main thread only.
class AdvancedSettings {
public:
    // Asks the item service to take the logging configuration again; awaited by a task of its own.
    using LoggingResync = std::function<Task<void>()>;

    AdvancedSettings(NotificationCenter& notificationCenter, LoggingResync resyncLogging,
                     UserDefaults& defaults = Defaults::store(),
                     std::shared_ptr<DiagnosticLogger> logger = DiagnosticLogger::shared());
    AdvancedSettings(const AdvancedSettings&) = delete;
    AdvancedSettings& operator=(const AdvancedSettings&) = delete;

    // The application's notification center, which the settings panes' models listen on too.
    NotificationCenter& notificationCenter() const { return notificationCenter_; }

private:
    UserDefaults& defaults_;

public:
    StoredSetting<bool> enableAlwaysHiddenSection{defaults_, Defaults::Key::enableAlwaysHiddenSection};
    // False until the load, which stores true under an absent key first.
    StoredSetting<bool> useOptionClickToShowAlwaysHiddenSection{
        defaults_, Defaults::Key::useOptionClickToShowAlwaysHiddenSection, false};
    StoredSetting<bool> useDoubleClickToShowAlwaysHiddenSection{
        defaults_, Defaults::Key::useDoubleClickToShowAlwaysHiddenSection, false};
    StoredSetting<bool> showAllSectionsOnUserDrag{defaults_, Defaults::Key::showAllSectionsOnUserDrag};
    StoredSetting<SectionDividerStyle> sectionDividerStyle{
        defaults_, Defaults::Key::sectionDividerStyle, SectionDividerStyle::noDivider,
        [](const SectionDividerStyle& style) { return PlistValue(static_cast<std::int64_t>(style)); }};
    StoredSetting<bool> hideApplicationMenus{defaults_, Defaults::Key::hideApplicationMenus};
    StoredSetting<bool> enableSecondaryContextMenu{defaults_, Defaults::Key::enableSecondaryContextMenu};
    StoredSetting<bool> enableSecondaryContextMenuQuit{defaults_, Defaults::Key::enableSecondaryContextMenuQuit, false};
    StoredSetting<double> showOnHoverDelay{defaults_, Defaults::Key::showOnHoverDelay};  // seconds
    StoredSetting<double> tooltipDelay{defaults_, Defaults::Key::tooltipDelay};          // seconds
    StoredSetting<bool> showMenuBarTooltips{defaults_, Defaults::Key::showMenuBarTooltips};
    // Seconds; always 0, 1 or 1/n for n from 2 to 30 once set (normalizedIconRefreshInterval).
    StoredSetting<double> iconRefreshInterval{defaults_, Defaults::Key::iconRefreshInterval};
    StoredSetting<bool> autoZenWhileSharingScreen{defaults_, Defaults::Key::autoZenWhileSharingScreen, false};
    StoredSetting<bool> enableDiagnosticLogging{defaults_, Defaults::Key::enableDiagnosticLogging};
    // Megabytes and days, stored as they are set; the policy clamps them where it is made.
    StoredSetting<std::int64_t> diagnosticLogMaxSizeMB{defaults_, Defaults::Key::diagnosticLogMaxSizeMB, 10};
    StoredSetting<std::int64_t> diagnosticLogRetentionDays{defaults_, Defaults::Key::diagnosticLogRetentionDays, 2};
    StoredSetting<LogRotationInterval> diagnosticLogRotationInterval{
        defaults_, Defaults::Key::diagnosticLogRotationInterval, LogRotationInterval::off,
        [](const LogRotationInterval& interval) { return PlistValue(std::string(rawValue(interval))); }};

private:
    // True only while loadInitialState runs.
    bool isLoadingInitialState_ = false;

public:
    StoredSetting<bool> enableMenuBarItemOverflow{defaults_, Defaults::Key::enableMenuBarItemOverflow};
    StoredSetting<bool> automaticArrangementEnabled{defaults_, Defaults::Key::automaticArrangementEnabled, true};
    StoredSetting<bool> useVellBarOnNotchOverflow{defaults_, Defaults::Key::useVellBarOnNotchOverflow};
    StoredSetting<bool> useAXClickDelivery{defaults_, Defaults::Key::useAXClickDelivery, true};
    StoredSetting<std::vector<MenuBarSectionName>> searchSectionOrder{
        defaults_, Defaults::Key::searchSectionOrder,
        {MenuBarSectionName::visible, MenuBarSectionName::hidden, MenuBarSectionName::alwaysHidden},
        encodeSectionNames};
    StoredSetting<bool> searchIncludeVisible{defaults_, Defaults::Key::searchIncludeVisible};
    StoredSetting<bool> searchIncludeHidden{defaults_, Defaults::Key::searchIncludeHidden};
    StoredSetting<bool> searchIncludeAlwaysHidden{defaults_, Defaults::Key::searchIncludeAlwaysHidden};
    StoredSetting<bool> moveCursorToRevealedItem{defaults_, Defaults::Key::moveCursorToRevealedItem};
    StoredSetting<bool> alwaysUseAppIconForMenuBarItems{defaults_, Defaults::Key::alwaysUseAppIconForMenuBarItems, false};
    StoredSetting<bool> surfaceItemsSeekingAttention{defaults_, Defaults::Key::surfaceItemsSeekingAttention, false};

    // Set-up.
    // Stores true under each option-click key that is absent, then reads every key in a fixed order, each through
    // its option's setter; then hands the logger the policy once more.
    void loadInitialState();
    // Replaces the subscriptions with one to the settings URL scheme's announced changes.
    void subscribeToExternalChanges();
    void handleExternalChange(const ExternalSettingsChange& change);

    // The stored search order repaired: texts naming no section dropped, repeats dropped, missing sections
    // appended in their natural order.
    static std::vector<MenuBarSectionName> decodeSectionNames(const std::vector<std::string>& texts);
    // 0 for a value not above 0; else 1 / n, n = 1 / value rounded, at most 30; 1 when n is 1 or less.
    static double normalizedIconRefreshInterval(double value);

    // Diagnostic logging (AdvancedSettings+DiagnosticLogging.cpp).
    // Hands the logger the policy of the current limits; with `resync`, outside the load, also asks the item
    // service to take the configuration again.
    void applyDiagnosticLogPolicy(bool resync);
    // The policy of what `defaults` stores, read before any model is loaded; the model's defaults stand in for
    // what is absent or of the wrong type.
    static RotationPolicy readDiagnosticLogSettings(const UserDefaults& defaults = Defaults::store());
    static RotationPolicy rotationPolicy(std::int64_t maxSizeMB, std::int64_t retentionDays, LogRotationInterval interval);

private:
    static PlistValue encodeSectionNames(const std::vector<MenuBarSectionName>& names);
    void installAfterChangeSteps();
    void startLoggingResync();

    NotificationCenter& notificationCenter_;
    const std::shared_ptr<DiagnosticLogger> logger_;
    const LoggingResync resyncLogging_;
    SubscriptionSet cancellables_;
};

}  // namespace vell
