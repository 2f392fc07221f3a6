#pragma once

#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Platform/PlatformBinding.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceManager.h"
#include "Vell/MenuBar/Spacing/MenuBarItemSpacingManager.h"
#include "Vell/Profiles/ProfileManager.h"
#include "Vell/Settings/AppSettings/AppSettings.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Vell/ItemManager/ItemManagerDependencies.h"
#include "tests/Vell/Items/Support/ItemReaderOver.h"
#include "tests/Vell/MenuBar/SpacingManagerDependencies.h"
#include "tests/Vell/Settings/TestAppSettings.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vell::test {

// An item manager that writes down the settling requests and the layout applies it is given instead of acting on
// them: "start <reason>" with the expected bundle identifiers after it, "end <reason>", and "layout" with its
// options: "profile" for a profile source, "automatic", "skipping settling", "concealed order", "current" while
// its continue-check holds as it starts.
class RecordingSettlingItemManager : public MenuBarItemManager {
public:
    using MenuBarItemManager::MenuBarItemManager;

    void startSettling(std::string_view reason, const std::set<std::string>& expectedBundleIDs,
                       Duration /*maxDuration*/) override {
        std::string line = "start " + std::string(reason);
        for (const std::string& bundleID : expectedBundleIDs) line += " " + bundleID;
        calls.push_back(std::move(line));
    }
    void cancelStartupSettling(std::string_view reason) override { calls.push_back("end " + std::string(reason)); }
    // Takes as long as `layoutDuration` in virtual time, as a phased apply would.
    Task<void> applyProfileLayout(ProfileLayoutSpec layout, ApplySource source, bool isAutomatic,
                                  bool skipsStartupSettlingWait, bool enforcesConcealedSectionOrder,
                                  std::function<bool()> isStillCurrent) override {
        std::string line = "layout";
        if (source == ApplySource::profile) line += " profile";
        if (isAutomatic) line += " automatic";
        if (skipsStartupSettlingWait) line += " skipping settling";
        if (enforcesConcealedSectionOrder) line += " concealed order";
        if (isStillCurrent && isStillCurrent()) line += " current";
        calls.push_back(std::move(line));
        layouts.push_back(std::move(layout));
        co_await sleepUnlessCancelled(layoutDuration);
    }

    std::vector<std::string> calls;
    std::vector<ProfileLayoutSpec> layouts;
    Duration layoutDuration{0};
};

// A spacing manager whose applyOffset ends as the test says, after `duration` in virtual time, writing nothing;
// cancelled meanwhile, it throws a cancellation error unless it is to go on regardless.
class ScriptedOutcomeSpacingManager : public MenuBarItemSpacingManager {
public:
    enum class Outcome { nothingRelaunched, relaunched, failed, cancelled };

    using MenuBarItemSpacingManager::MenuBarItemSpacingManager;

    Task<SpacingApplyResult> applyOffset() override {
        appliedOffsets.push_back(offset);
        if (goesOnWhenCancelled) {
            co_await sleepUnlessCancelled(duration);
        } else {
            co_await sleep(duration);
        }
        switch (outcome) {
        case Outcome::relaunched:
            co_return SpacingApplyResult{true, {"com.example.clock", "com.example.weather"}, {}};
        case Outcome::failed:
            throw std::runtime_error("the defaults tool is missing");
        case Outcome::cancelled:
            throw CancellationError();
        case Outcome::nothingRelaunched:
            break;
        }
        co_return SpacingApplyResult{};
    }

    Outcome outcome = Outcome::nothingRelaunched;
    Duration duration{0};
    bool goesOnWhenCancelled = false;
    std::vector<int> appliedOffsets;
};

// What a profile apply acts on, made by the test: the settings, the spacing, the item manager and the profiles.
struct ProfileApplyParts {
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<MenuBarItemSpacingManager> spacing;
    std::unique_ptr<MenuBarItemManager> items;
    std::unique_ptr<ProfileManager> profiles;
};

// The parts of a profile apply held as the application holds them, with an appearance of their own in `defaults`.
class ProfileApplyManagers {
public:
    ProfileApplyManagers(ProfileApplyParts parts, UserDefaults& defaults)
        : parts_(std::move(parts)), appearance_(defaults, {}) {}

    AppSettings& settings() const { return *parts_.settings; }
    MenuBarItemSpacingManager& spacingManager() const { return *parts_.spacing; }
    MenuBarItemManager& itemManager() const { return *parts_.items; }
    ProfileManager& profileManager() const { return *parts_.profiles; }
    MenuBarAppearanceManager& appearanceManager() { return appearance_; }
    ProfileManager::ApplyTargets profileApplyTargets() {
        return {*parts_.settings, *parts_.spacing, *parts_.items, appearance_};
    }

private:
    ProfileApplyParts parts_;
    MenuBarAppearanceManager appearance_;
};

// How a fixture of the profile applies holds its parts on the test's platform and defaults: the test's own
// holder here; the application's own tests give the application state's.
template <class Managers>
struct ProfileApplyHolder;

template <>
struct ProfileApplyHolder<ProfileApplyManagers> {
    static std::shared_ptr<ProfileApplyManagers> make(ProfileApplyParts parts, Platform&, UserDefaults& defaults) {
        return std::make_shared<ProfileApplyManagers>(std::move(parts), defaults);
    }
};

// A simulated MacBook in virtual time with the settings, spacing, item manager and profiles held by `managers`
// (the test's own, or the application state for the application's own tests), keeping their keys in the test's
// own fresh domains; the item manager and the spacing manager record instead of acting, the per-display settings
// are started with them. An alert is answered with `alertButton` ("alertButton1" applies, "alertButton2"
// cancels); each answered alert is counted.
template <class Managers>
class ProfileApplyTestOver : public sim::test::SimulatedMacTest {
protected:
    ProfileApplyTestOver() {
        offscreenApplication();
        systemDefaults.removeDomain();
        settings.displaySettings().start({spacing, items, profiles});
        settle();
        // What the start did with the display it found is no test's concern.
        items.calls.clear();
        spacing.appliedOffsets.clear();
        alertWatch.setInterval(1);
        QObject::connect(&alertWatch, &QTimer::timeout, [this] { answerAlert(); });
        alertWatch.start();
    }
    ~ProfileApplyTestOver() override {
        managers.reset();
        settle();
    }

    std::string activeDisplayUUID() { return settings.displaySettings().activeDisplayUUID().value(); }
    // Gives the active display `offset` without the display settings acting on it.
    void configureActiveDisplayOffset(double offset) {
        DisplaySettingsManager& displays = settings.displaySettings();
        DisplayZelBarConfiguration configuration;
        configuration.itemSpacingOffset = offset;
        displays.isSpacingReactionSuspended = true;
        displays.setConfigurations({{activeDisplayUUID(), configuration}});
        displays.isSpacingReactionSuspended = false;
    }

    PlatformBinding binding{platform};
    FreshStandardDefaults standardDefaults;
    UserDefaults& defaults = standardDefaults.defaults();
    UserDefaults systemDefaults{std::string(kGlobalDomainName), PreferencesHost::current};
    NotificationCenter notifications{loop};
    Pellis::Connection itemService{DiagnosticLogger::shared()};
    MenuBarItemReader reader = itemReaderOver(platform, itemService, defaults);
    const TemporaryFolder profilesFolder{"Profiles"};
    std::shared_ptr<Managers> managers = [this] {
        auto settings = makeAppSettings(platform, notifications, defaults, systemDefaults, itemService);
        auto spacing = std::make_unique<ScriptedOutcomeSpacingManager>(
            spacingManagerDependencies(systemDefaults, platform.workspace(), reader));
        auto itemManager = std::make_unique<RecordingSettlingItemManager>(
            itemManagerDependencies(platform, reader, settings->advanced(), settings->general(), *spacing, defaults));
        return ProfileApplyHolder<Managers>::make(
            {std::move(settings), std::move(spacing), std::move(itemManager),
             std::make_unique<ProfileManager>(profilesFolder.path(), &defaults)},
            platform, defaults);
    }();
    AppSettings& settings = managers->settings();
    ScriptedOutcomeSpacingManager& spacing = static_cast<ScriptedOutcomeSpacingManager&>(managers->spacingManager());
    RecordingSettlingItemManager& items = static_cast<RecordingSettlingItemManager&>(managers->itemManager());
    ProfileManager& profiles = managers->profileManager();
    CategoryLogLines logged{"ProfileManager"};

    std::string alertButton = "alertButton2";
    int alertsAnswered = 0;

private:
    void answerAlert() {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) return;
        ++alertsAnswered;
        dialog->findChild<QPushButton*>(QString::fromStdString(alertButton))->click();
    }

    QTimer alertWatch;
};

using ProfileApplyTest = ProfileApplyTestOver<ProfileApplyManagers>;

}  // namespace vell::test
