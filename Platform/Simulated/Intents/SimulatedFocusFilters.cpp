/*
 * Registers the application's Focus filter with the simulated Mac and reads its value, both on
 * request and from pushes. One function reads both, so they accept the same shape. A push is sent
 * on through requested_, while current hands the value straight back.
 */
#include "Platform/Simulated/Intents/SimulatedFocusFilters.h"

#include "Simulator/Protocol/CallNames.h"

namespace vell {

namespace {

// {"profile": {"id", "name"} or null}; anything else is misshapen.
FocusFilterValue readFocusFilterValue(const nlohmann::json& message) {
    const nlohmann::json& profile = message.at("profile");
    if (profile.is_null()) return {};
    return {FocusFilterEntity{profile.at("id").get<std::string>(), profile.at("name").get<std::string>()}};
}

}  // namespace

SimulatedFocusFilters::SimulatedFocusFilters(sim::Link& link)
    : link_(link),
      requestHandler_(link.addPushReader(
          sim::callNames::pushes::focusFilter,
          [](const nlohmann::json& push) { return std::optional(readFocusFilterValue(push)); },
          [this](const FocusFilterValue& value) { requested_.send(value); })) {}

SimulatedFocusFilters::~SimulatedFocusFilters() { link_.removePushHandler(requestHandler_); }

void SimulatedFocusFilters::registerFilter() { link_.call(sim::callNames::intents::registerFocusFilter); }

FocusFilterValue SimulatedFocusFilters::current() {
    const sim::Reply reply = link_.call(sim::callNames::intents::currentFocusFilter);
    if (!reply.ok()) throw FocusFilterUnavailable(reply.message);
    // A wrong shape makes the JSON library throw its own exceptions; they are turned into
    // FocusFilterUnavailable, so a caller handles a failed call and an unreadable answer alike.
    try {
        return readFocusFilterValue(reply.result);
    } catch (const std::exception& error) {
        throw FocusFilterUnavailable(std::string("an unreadable Focus filter: ") + error.what());
    }
}

}  // namespace vell
