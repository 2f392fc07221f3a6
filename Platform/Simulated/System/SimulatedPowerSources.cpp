/*
 * Reads power source descriptions over the link and fans out their change notifications. One push
 * reader, held for the object's whole life, feeds changes_, and each successful notifyChanges gets
 * its own sink on that subject.
 */
#include "Platform/Simulated/System/SimulatedPowerSources.h"

#include "Simulator/Model/DefaultsValueJson.h"
#include "Simulator/Model/WorldNotification.h"
#include "Simulator/Protocol/CallNames.h"

#include <stdexcept>

namespace vell {

namespace {

std::optional<std::monostate> readPowerSourcesChange(const nlohmann::json& push) {
    if (!sim::isNotificationNamed(push, sim::notifications::powerSourcesDidChange)) return std::nullopt;
    return std::monostate{};
}

}  // namespace

// The reader is added before the subscribe call, so the first push after subscribing already finds
// it. The handler captures this, so the destructor must remove it.
SimulatedPowerSources::SimulatedPowerSources(sim::Link& link)
    : link_(link), changesHandler_(link.addPushReader("notification", readPowerSourcesChange,
                                                      [this](std::monostate change) { changes_.send(change); })) {
    link_.call(sim::callNames::notifications::subscribe);
}

SimulatedPowerSources::~SimulatedPowerSources() { link_.removePushHandler(changesHandler_); }

std::optional<PlistArray> SimulatedPowerSources::sourceDescriptions() {
    const sim::Reply reply = link_.call(sim::callNames::system::powerSources);
    if (!reply.ok() || !reply.result.is_array()) return std::nullopt;
    // A reply with three descriptions, one of them null, gives two. An empty list is an answer,
    // while none means the call failed or gave no array.
    PlistArray descriptions;
    for (const nlohmann::json& description : reply.result) {
        try {
            descriptions.push_back(sim::plistOf(description));
        } catch (const std::invalid_argument&) {
            // A null has no property-list form: the system would hand no such source out.
        }
    }
    return descriptions;
}

std::optional<Subscription> SimulatedPowerSources::notifyChanges(std::function<void()> changed) {
    if (!link_.call(sim::callNames::system::createPowerSourceNotification).ok()) return std::nullopt;
    return changes_.publisher().sink([changed = std::move(changed)](std::monostate) { changed(); });
}

}  // namespace vell
