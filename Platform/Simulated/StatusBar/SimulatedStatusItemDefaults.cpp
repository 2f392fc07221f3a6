/*
 * Reads and writes status-item defaults through the status bar's calls, with typed accessors laid
 * over one untyped read and one untyped write. Both build the stored key from the key name and the
 * autosave name in the same way, so a read and a write of the same pair meet at one key.
 */
#include "Platform/Simulated/StatusBar/SimulatedStatusItemDefaults.h"

#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Protocol/StatusItemKey.h"

namespace vell {

namespace statusBarCalls = sim::callNames::statusBar;

nlohmann::json SimulatedStatusItemDefaults::read(std::string_view keyName, std::string_view autosaveName) {
    sim::Reply reply = link_.call(statusBarCalls::readDefault, {{"key", storedStatusItemKey(keyName, autosaveName)}});
    // A refused read gives null, which the typed readers turn into no value.
    return reply.ok() ? std::move(reply.result) : nlohmann::json();
}

void SimulatedStatusItemDefaults::write(std::string_view keyName, std::string_view autosaveName, nlohmann::json value) {
    link_.call(statusBarCalls::writeDefault, {{"key", storedStatusItemKey(keyName, autosaveName)}, {"value", std::move(value)}});
}

std::optional<double> SimulatedStatusItemDefaults::number(std::string_view keyName, std::string_view autosaveName) {
    const nlohmann::json value = read(keyName, autosaveName);
    // A value of another type counts as none, so a stored true is not read as 1.
    if (!value.is_number()) return std::nullopt;
    return value.get<double>();
}

void SimulatedStatusItemDefaults::setNumber(std::string_view keyName, std::string_view autosaveName, std::optional<double> value) {
    // No value is still written, as JSON null.
    write(keyName, autosaveName, value ? nlohmann::json(*value) : nlohmann::json());
}

std::optional<bool> SimulatedStatusItemDefaults::flag(std::string_view keyName, std::string_view autosaveName) {
    const nlohmann::json value = read(keyName, autosaveName);
    if (!value.is_boolean()) return std::nullopt;
    return value.get<bool>();
}

void SimulatedStatusItemDefaults::setFlag(std::string_view keyName, std::string_view autosaveName, std::optional<bool> value) {
    write(keyName, autosaveName, value ? nlohmann::json(*value) : nlohmann::json());
}

}  // namespace vell
