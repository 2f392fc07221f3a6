#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Platform/Concurrency/TaskSet.h"
#include "Platform/System/DynamicStore.h"
#include "Platform/System/ProcessPowerInfo.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Automation/EnergyMode.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace vell {

// Watches the system's power-management settings in the system-configuration store and calls a handler on the
// main actor after each change of them; its static readers tell the current `EnergyMode` and whether this Mac has
// a high power mode. Logs under "EnergyModeMonitor". Main thread only.
class EnergyModeMonitor {
public:
    // The store key the power-management settings are kept under.
    static constexpr std::string_view kSettingsKey = "State:/IOKit/PowerManagement/CurrentSettings";

    explicit EnergyModeMonitor(DynamicStore& dynamicStore) : dynamicStore_(dynamicStore) {}
    EnergyModeMonitor(const EnergyModeMonitor&) = delete;
    EnergyModeMonitor& operator=(const EnergyModeMonitor&) = delete;

    // Keeps `onChange` in place of the handler before and starts observing unless it already does. When the store
    // refuses, it logs a warning and stays idle with the handler kept, so that a later start tries again.
    void start(std::function<void()> onChange);
    // Stops observing and forgets the handler.
    void stop();

    // Low under Low Power Mode; high when the settings' "HighPowerMode" is the number 1; automatic in every other
    // case, unreadable settings included.
    static EnergyMode currentMode(DynamicStore& dynamicStore, ProcessPowerInfo& processInfo);
    // The power-management settings now, through the read connection made once for the bound platform; none when
    // that connection was refused or the store holds no dictionary under the key.
    static std::optional<PlistDictionary> readCurrentSettings(DynamicStore& dynamicStore);
    // Whether the settings name "HighPowerMode", whatever its value: worked out the first time it is asked for
    // the bound platform, and kept from then on.
    static bool supportsHighPowerMode(DynamicStore& dynamicStore);

private:
    void settingsChanged();

    DynamicStore& dynamicStore_;
    const DiagLog diagLog_{"EnergyModeMonitor"};
    std::unique_ptr<DynamicStoreConnection> store_;
    std::optional<Subscription> runLoopSource_;
    std::function<void()> changeHandler_;
    // The handler's calls on a later turn; those left when the monitor goes are cancelled.
    TaskSet handlerCalls_;
};

}  // namespace vell
