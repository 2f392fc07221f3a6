#include "Simulator/Service/CallTable.h"

#include <stdexcept>

namespace vell::sim {

namespace {

using nlohmann::json;

// A profile picked for a filter: null, or an object with the text "id" and "name".
json readFilterProfile(const json& profile) {
    if (profile.is_null()) return profile;
    if (!profile.is_object()) throw std::invalid_argument("filter.profile: expected an object or null");
    return {{"id", profile.at("id").get<std::string>()}, {"name", profile.at("name").get<std::string>()}};
}

// Every process offering the filter runs it with the profile.
void performFilter(CallContext& call, const json& profile) {
    for (const Pid pid : call.world.focus().filterProcesses()) {
        if (Session* session = call.sessionOfProcess(pid)) {
            session->push({{"push", callNames::pushes::focusFilter}, {"profile", profile}});
        }
    }
}

}  // namespace

void addIntentCalls(CallTable& calls) {
    calls[callNames::intents::registerFocusFilter] = [](CallContext& call) {
        call.world.focus().registerFilter(call.process());
        return Reply::success();
    };
    calls[callNames::intents::currentFocusFilter] = [](CallContext& call) {
        const std::optional<json> profile = call.world.focus().currentFilterProfile();
        if (!profile) return Reply::failure(kIllegalArgument, "no Focus that is on holds the filter");
        return Reply::success({{"profile", *profile}});
    };
    calls[callNames::control::setFocus] = [](CallContext& call) {
        FocusSettings& focus = call.world.focus();
        std::optional<json> performed;
        if (call.args.at("on").get<bool>()) {
            FocusSettings::Focus turnedOn{call.args.value("mode", std::string("Do Not Disturb")), std::nullopt};
            if (const json& filter = call.args.value("filter", json()); !filter.is_null()) {
                turnedOn.filterProfile = readFilterProfile(filter.at("profile"));
            }
            performed = focus.turnOn(std::move(turnedOn));
        } else {
            performed = focus.turnOff();
        }
        if (performed) performFilter(call, *performed);
        return Reply::success();
    };
}

}  // namespace vell::sim
