/*
 * Fetches the proxy settings afresh on each request and returns them as a property list, or none
 * when the call fails, answers null or gives a value that cannot be converted.
 */
#include "Platform/Simulated/System/SimulatedNetworkProxies.h"

#include "Simulator/Model/DefaultsValueJson.h"
#include "Simulator/Protocol/CallNames.h"

#include <stdexcept>

namespace vell {

std::optional<PlistValue> SimulatedNetworkProxies::copySystemProxySettings() {
    const sim::Reply reply = link_.call(sim::callNames::system::proxySettings);
    if (!reply.ok() || reply.result.is_null()) return std::nullopt;
    try {
        return sim::plistOf(reply.result);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

}  // namespace vell
