/*
 * Asks the link for the Wi-Fi interface and returns its network name, or none when the call fails
 * or the answer holds no ssid string.
 */
#include "Platform/Simulated/System/SimulatedWiFi.h"

#include "Simulator/Protocol/CallNames.h"

namespace vell {

std::optional<std::string> SimulatedWiFi::ssidOfDefaultInterface() {
    const sim::Reply reply = link_.call(sim::callNames::system::wifiInterface);
    if (!reply.ok() || !reply.result.is_object()) return std::nullopt;
    const auto ssid = reply.result.find("ssid");
    if (ssid == reply.result.end() || !ssid->is_string()) return std::nullopt;
    return ssid->get<std::string>();
}

}  // namespace vell
