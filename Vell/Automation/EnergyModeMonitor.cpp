/*
 * Turns changes of the power-management settings into handler calls on the main actor, and reads
 * the current mode from the same settings on demand. The observing side holds its own connection
 * and subscription from start to stop. A notification goes through settingsChanged, which posts a
 * call without data, so a handler that wants the new mode has to ask for it. The static readers
 * need no running monitor and share one separate connection per platform binding.
 */
#include "Vell/Automation/EnergyModeMonitor.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/PlatformBinding.h"

#include <cmath>
#include <mutex>

namespace vell {

namespace {

constexpr std::string_view kObservingConnectionName = "com.dravik.Vell.energyMode";
constexpr std::string_view kReadConnectionName = "com.dravik.Vell.energyModeRead";
constexpr std::string_view kHighPowerModeKey = "HighPowerMode";

// What the readers keep for one platform binding, each made on first use.
struct EnergyModeReaders {
    std::once_flag readStoreMade;
    std::unique_ptr<DynamicStoreConnection> readStore;
    std::once_flag highPowerModeWorkedOut;
    bool supportsHighPowerMode = false;
};

// Whether the value is a number whose integer value, its fraction dropped, is 1; a bool is no number.
bool isIntegerValueOne(const PlistValue& value) {
    // An integer must equal 1 exactly, while a real is cut first: 1.9 becomes 1 and counts, 2.0
    // does not.
    if (const auto* integer = value.getIf<std::int64_t>()) return *integer == 1;
    if (const auto* real = value.getIf<double>()) return std::trunc(*real) == 1.0;
    return false;
}

DynamicStoreConnection* readStore(DynamicStore& dynamicStore) {
    auto& readers = PlatformBinding::scoped<EnergyModeReaders>();
    std::call_once(readers.readStoreMade, [&] { readers.readStore = dynamicStore.connect(kReadConnectionName); });
    return readers.readStore.get();
}

}  // namespace

void EnergyModeMonitor::start(std::function<void()> onChange) {
    requireMainActor();
    // Replaced before the early return, so that a start while already observing swaps the handler
    // without watching the key twice.
    changeHandler_ = std::move(onChange);
    if (runLoopSource_) return;
    auto connection = dynamicStore_.connect(kObservingConnectionName);
    if (!connection) {
        diagLog_.warning("Failed to create dynamic store session for Energy Mode");
        return;
    }
    runLoopSource_ = connection->watchKeys({std::string(kSettingsKey)},
                                           [this](const std::vector<std::string>&) { settingsChanged(); });
    if (!runLoopSource_) {
        diagLog_.warning("Failed to observe power management settings for Energy Mode");
        return;
    }
    // Kept only once the watch stands. On a refusal the local connection goes with this call, and
    // the empty runLoopSource_ is what lets a later start get past the check above.
    store_ = std::move(connection);
}

void EnergyModeMonitor::stop() {
    requireMainActor();
    runLoopSource_.reset();
    store_.reset();
    changeHandler_ = nullptr;
}

void EnergyModeMonitor::settingsChanged() {
    handlerCalls_.post(mainExecutor(), [this] {
        // The handler is looked up when the posted call runs, not when the change arrives: a stop
        // in between silences the call, and a handler replaced in between gets it as the new one.
        if (changeHandler_) changeHandler_();
    });
}

EnergyMode EnergyModeMonitor::currentMode(DynamicStore& dynamicStore, ProcessPowerInfo& processInfo) {
    // Low Power Mode decides first, so the store is not read at all while it is on.
    if (processInfo.isLowPowerModeEnabled()) return EnergyMode::low;
    const auto settings = readCurrentSettings(dynamicStore);
    if (!settings) return EnergyMode::automatic;
    const auto highPowerMode = settings->find(kHighPowerModeKey);
    if (highPowerMode == settings->end()) return EnergyMode::automatic;
    return isIntegerValueOne(highPowerMode->second) ? EnergyMode::high : EnergyMode::automatic;
}

std::optional<PlistDictionary> EnergyModeMonitor::readCurrentSettings(DynamicStore& dynamicStore) {
    DynamicStoreConnection* store = readStore(dynamicStore);
    if (!store) return std::nullopt;
    const auto value = store->copyValue(kSettingsKey);
    if (!value) return std::nullopt;
    const auto* settings = value->getIf<PlistDictionary>();
    return settings ? std::optional(*settings) : std::nullopt;
}

bool EnergyModeMonitor::supportsHighPowerMode(DynamicStore& dynamicStore) {
    auto& readers = PlatformBinding::scoped<EnergyModeReaders>();
    std::call_once(readers.highPowerModeWorkedOut, [&] {
        const auto settings = readCurrentSettings(dynamicStore);
        readers.supportsHighPowerMode = settings && settings->contains(kHighPowerModeKey);
    });
    return readers.supportsHighPowerMode;
}

}  // namespace vell
