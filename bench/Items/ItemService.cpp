/*
 * Answers the item service's requests from a table of windows and processes, copied from the world
 * at construction. Items created after that are not in it.
 */
#include "bench/Items/ItemService.h"

#include "Shared/Messages/PellisRequest.h"
#include "Shared/Messages/PellisResponse.h"

#include <variant>

namespace vell::bench {

ItemService::ItemService(const sim::World& world)
    : listener_("com.dravik.Vell.Pellis", XPCPeerRequirement::isFromSameTeam(),
                [this](const XPCIncomingSessionRequest& request) {
                    return request.accept([this](const XPCMessage& message) { return answer(message); });
                }) {
    // The process an item is hosted for wins over its window's owner: a window owned by 300 and
    // hosted for 512 is answered with 512.
    for (const auto& item : world.statusItems()) sources_[item.window] = item.hostedFor.value_or(item.owner);
}

ItemService::~ItemService() { listener_.cancel(); }

std::optional<XPCMessage> ItemService::answer(const XPCMessage& message) {
    // Counted before decoding, so logging and start requests count too.
    ++requests_;
    const auto request = Pellis::Request::decode(message);
    if (std::holds_alternative<Pellis::Request::ConfigureLogging>(request.payload)) {
        return Pellis::Response::configureLogging().encoded();
    }
    if (std::holds_alternative<Pellis::Request::Start>(request.payload)) return Pellis::Response::start().encoded();
    std::vector<std::optional<ProcessID>> pids;
    for (const auto& window : std::get<Pellis::Request::SourcePIDs>(request.payload).windows) {
        const auto found = sources_.find(window.windowID);
        // An unknown window still gets an empty entry, which keeps the answers in step with the
        // windows asked about.
        pids.push_back(found == sources_.end() ? std::nullopt : std::optional(found->second));
    }
    return Pellis::Response::sourcePIDs(std::move(pids)).encoded();
}

}  // namespace vell::bench
