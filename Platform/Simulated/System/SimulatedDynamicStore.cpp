/*
 * Opens store connections by name and lets each read values and watch keys, all by calls on a
 * shared link. A watch passes each notification push through a filter that keeps the watched keys
 * and hands just those to the callback. The link must outlive the connections and the
 * subscriptions they return.
 */
#include "Platform/Simulated/System/SimulatedDynamicStore.h"

#include "Simulator/Model/DefaultsValueJson.h"
#include "Simulator/Model/WorldNotification.h"
#include "Simulator/Protocol/CallNames.h"

#include <algorithm>
#include <stdexcept>

namespace vell {

namespace {

// The watched keys among those a store notification names; none for a push that is no store notification, or
// names none of them.
std::optional<std::vector<std::string>> readWatchedKeyChanges(const nlohmann::json& push,
                                                             const std::vector<std::string>& watched) {
    if (!sim::isNotificationNamed(push, sim::notifications::storeKeysDidChange)) return std::nullopt;
    std::vector<std::string> changed;
    // With keys A and B watched, a push naming B and C gives the list B, in the push's order; one
    // naming C alone gives none, so the callback gets no empty list.
    for (const auto& key : push.at("info").at("keys").get<std::vector<std::string>>()) {
        if (std::ranges::find(watched, key) != watched.end()) changed.push_back(key);
    }
    if (changed.empty()) return std::nullopt;
    return changed;
}

class SimulatedDynamicStoreConnection final : public DynamicStoreConnection {
public:
    explicit SimulatedDynamicStoreConnection(sim::Link& link) : link_(link) {}

    std::optional<PlistValue> copyValue(std::string_view key) override {
        const sim::Reply reply = link_.call(sim::callNames::system::copyStoreValue, {{"key", key}});
        if (!reply.ok() || reply.result.is_null()) return std::nullopt;
        // A result with no property-list form is reported as none, just like a null or a failed
        // call.
        try {
            return sim::plistOf(reply.result);
        } catch (const std::invalid_argument&) {
            return std::nullopt;
        }
    }

    std::optional<Subscription> watchKeys(std::vector<std::string> keys,
                                          std::function<void(const std::vector<std::string>&)> changed) override {
        if (!link_.call(sim::callNames::system::watchStoreKeys, {{"keys", keys}}).ok()) return std::nullopt;
        link_.call(sim::callNames::notifications::subscribe);
        const sim::Link::PushHandlerId handler = link_.addPushReader(
            "notification",
            [keys = std::move(keys)](const nlohmann::json& push) { return readWatchedKeyChanges(push, keys); },
            std::move(changed));
        // The closure holds the link and the handler id but not the connection, so a subscription
        // can outlast the connection that made it.
        return Subscription([&link = link_, handler] { link.removePushHandler(handler); });
    }

private:
    sim::Link& link_;
};

}  // namespace

std::unique_ptr<DynamicStoreConnection> SimulatedDynamicStore::connect(std::string_view name) {
    if (!link_.call(sim::callNames::system::createStore, {{"name", name}}).ok()) return nullptr;
    return std::make_unique<SimulatedDynamicStoreConnection>(link_);
}

}  // namespace vell
