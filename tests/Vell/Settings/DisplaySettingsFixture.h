#pragma once

#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Platform/PlatformBinding.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/ItemManager/MenuBarItemManager.h"
#include "Vell/MenuBar/Spacing/MenuBarItemSpacingManager.h"
#include "Vell/Profiles/ProfileManager.h"
#include "Vell/Settings/DisplaySettingsManager.h"
#include "Vell/Vocabulary/DisplaySettingsCoding.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Support/SystemLogRecorder.h"
#include "tests/Vell/ItemManager/ItemManagerDependencies.h"
#include "tests/Vell/Items/Support/ItemReaderOver.h"
#include "tests/Vell/MenuBar/SpacingManagerDependencies.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vell::test {

// A spacing manager whose applyOffset stores the keys itself, without the defaults tool or a relaunch wave, and
// reports a wave or fails when a test asks it to.
class ScriptedSpacingManager : public MenuBarItemSpacingManager {
public:
    ScriptedSpacingManager(UserDefaults& systemDefaults, Workspace& workspace, MenuBarItemReader& items)
        : MenuBarItemSpacingManager(spacingManagerDependencies(systemDefaults, workspace, items)),
          systemDefaults_(systemDefaults) {}

    std::optional<SpacingApplyResult> nextWave;
    bool failNext = false;
    std::vector<int> appliedOffsets;

    Task<SpacingApplyResult> applyOffset() override {
        appliedOffsets.push_back(offset);
        if (failNext) {
            failNext = false;
            throw MenuBarItemSpacingError(
                MenuBarItemSpacingError::ProcessRun{std::make_error_code(std::errc::no_space_on_device)}, "defaults", {});
        }
        if (!isSpacingApplied(offset)) {
            systemDefaults_.set(kSpacingKey, kDefaultSpacing + offset);
            systemDefaults_.set(kSelectionPaddingKey, kDefaultSpacing + offset);
        }
        co_return nextWave ? *std::exchange(nextWave, std::nullopt) : SpacingApplyResult{};
    }

private:
    UserDefaults& systemDefaults_;
};

class RecordingProfileManager : public ProfileManager {
public:
    std::vector<bool> reapplied;
    void reapplyActiveProfile(bool afterSectionSort) override { reapplied.push_back(afterSectionSort); }
};

// The answer to one alert, and what the alert said.
struct AlertAnswer {
    const char* button;  // "alertButton1" (Apply) or "alertButton2" (Cancel)
    bool tickDontAskAgain = false;
};

// The per-display settings on a simulated MacBook, in virtual time: the application's settings emptied, the
// system's global domain of this host emptied, a notification centre on the test's loop, and the manager's log
// lines kept. Alerts are answered from `alertAnswers`, in order; an alert nobody expected is cancelled and counted.
class DisplaySettingsTest : public sim::test::SimulatedMacTest {
protected:
    DisplaySettingsTest() {
        offscreenApplication();
        systemDefaults.removeDomain();
        alertWatch.setInterval(1);
        QObject::connect(&alertWatch, &QTimer::timeout, [this] { answerAlert(); });
        alertWatch.start();
    }

    // The tasks of the manager and of the item manager end on the loop once they are gone.
    ~DisplaySettingsTest() override {
        manager.reset();
        itemManager.reset();
        settle();
    }

    DisplaySettingsManager& makeManager() {
        manager.reset();
        return manager.emplace(platform.screens(), Bridging(platform.windowServer()), platform.workspace(),
                               notifications, defaults, systemDefaults);
    }
    // Made and started with the test's managers.
    DisplaySettingsManager& setUpManager() {
        makeManager().start({spacingManager, *itemManager, profileManager});
        settle();
        return *manager;
    }

    std::string uuidOf(DisplayID display) { return Bridging(platform.windowServer()).getDisplayUUID(display)->string(); }

    void storeConfigurations(const std::string& json) {
        defaults.set("DisplayZelBarConfigurations", PlistData(json.begin(), json.end()));
    }
    DisplayConfigurations storedConfigurations() {
        const auto data = defaults.dataValue("DisplayZelBarConfigurations");
        return data ? decodeDisplayConfigurations(*data).entries : DisplayConfigurations{};
    }
    void setSystemSpacing(std::int64_t spacing) { systemDefaults.set("NSStatusItemSpacing", spacing); }

    // The lines of the manager, and of the item manager, since the last look, as "LEVEL message" with the system
    // log's levels (a warning is an ERROR there).
    std::vector<std::string> logged() { return linesSince("DisplaySettingsManager", seenLines_); }
    std::vector<std::string> itemManagerLogged() { return linesSince("MenuBarItemManager", seenItemManagerLines_); }

    // Counts the writes of "DisplayZelBarConfigurations".
    int configurationWrites() const { return *writes; }

    FreshStandardDefaults standardDefaults;
    UserDefaults& defaults = standardDefaults.defaults();
    // The item manager's settling periods read the menu bar of the platform bound to the process.
    PlatformBinding binding{platform};
    UserDefaults systemDefaults{std::string(kGlobalDomainName), PreferencesHost::current};
    NotificationCenter notifications{loop};
    SystemLogRecorder logRecorder;
    Pellis::Connection itemService{DiagnosticLogger::shared()};
    MenuBarItemReader reader = itemReaderOver(platform, itemService, defaults);
    ScriptedSpacingManager spacingManager{systemDefaults, platform.workspace(), reader};
    ItemManagerSettings itemManagerSettings{loop, platform, reader, defaults};
    std::unique_ptr<MenuBarItemManager> itemManager =
        std::make_unique<MenuBarItemManager>(itemManagerSettings.dependencies());
    RecordingProfileManager profileManager;

    std::deque<AlertAnswer> alertAnswers;
    int unexpectedAlerts = 0;
    // The texts of every alert shown: message, informative text, button titles, check box title.
    std::vector<std::vector<std::string>> alertsShown;
    // The application the simulated Mac had in front while each alert was up.
    std::vector<std::optional<sim::Pid>> frontmostAtAlerts;

    std::optional<DisplaySettingsManager> manager;

private:
    std::vector<std::string> linesSince(const std::string& category, std::size_t& seen) {
        std::vector<std::string> lines;
        const auto records = logRecorder.records();
        for (std::size_t index = seen; index < records.size(); ++index) {
            if (records[index].category != category) continue;
            lines.push_back(std::string(logLevelName(records[index].level)) + " " + records[index].message);
        }
        seen = records.size();
        return lines;
    }

    void answerAlert() {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) return;
        const auto text = [dialog](const char* name) -> std::string {
            if (auto* label = dialog->findChild<QLabel*>(name)) return label->text().toStdString();
            if (auto* button = dialog->findChild<QAbstractButton*>(name)) return button->text().toStdString();
            return {};
        };
        alertsShown.push_back({text("alertMessage"), text("alertInformativeText"), text("alertButton1"),
                               text("alertButton2"), text("alertSuppressionButton")});
        frontmostAtAlerts.push_back(world.frontmost());
        AlertAnswer answer{"alertButton2"};
        if (alertAnswers.empty()) {
            ++unexpectedAlerts;
        } else {
            answer = alertAnswers.front();
            alertAnswers.pop_front();
        }
        if (answer.tickDontAskAgain) dialog->findChild<QCheckBox*>("alertSuppressionButton")->setChecked(true);
        dialog->findChild<QPushButton*>(answer.button)->click();
    }

    std::size_t seenLines_ = 0;
    std::size_t seenItemManagerLines_ = 0;
    QTimer alertWatch;
    std::shared_ptr<int> writes = std::make_shared<int>(0);
    Subscription writeCount = defaults.observe([writes = writes](const std::vector<DefaultsChange>& changes) {
        for (const DefaultsChange& change : changes) {
            if (change.key == "DisplayZelBarConfigurations") ++*writes;
        }
    });
};

}  // namespace vell::test
