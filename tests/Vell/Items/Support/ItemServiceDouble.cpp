/*
 * Plays the item service from a table of window owners that the test fills in. Requests come
 * through the FakeService to respond(), which looks up each window, while sourcePIDRequests()
 * decodes the recorded messages again to show what was asked. mutex_ guards the table and the
 * replacement reply, since tests change them while workers read them.
 */
#include "tests/Vell/Items/Support/ItemServiceDouble.h"

#include "Shared/Messages/PellisRequest.h"
#include "Shared/Messages/PellisResponse.h"

#include <variant>

namespace vell::test {

ItemServiceDouble::ItemServiceDouble()
    : service_("com.dravik.Vell.Pellis", [this](const XPCMessage& message) { return respond(message); }) {}

void ItemServiceDouble::answer(WindowID window, std::optional<ProcessID> source) {
    std::lock_guard lock(mutex_);
    answers_[window] = source;
}

void ItemServiceDouble::replyInstead(XPCMessage reply) {
    std::lock_guard lock(mutex_);
    replacement_ = std::move(reply);
}

std::vector<std::vector<WindowID>> ItemServiceDouble::sourcePIDRequests() const {
    std::vector<std::vector<WindowID>> requests;
    for (const auto& message : service_.requests()) {
        const auto request = Pellis::Request::decode(message);
        if (const auto* batch = std::get_if<Pellis::Request::SourcePIDs>(&request.payload)) {
            // The inner list is added before it is filled, so a request for no windows still
            // counts as an empty entry.
            auto& ids = requests.emplace_back();
            for (const auto& window : batch->windows) ids.push_back(window.windowID);
        }
    }
    return requests;
}

std::optional<XPCMessage> ItemServiceDouble::respond(const XPCMessage& message) {
    const auto request = Pellis::Request::decode(message);
    std::lock_guard lock(mutex_);
    // The replacement goes ahead of every case, the logging configuration and the start included,
    // and stays in force for later requests.
    if (replacement_) return replacement_;
    if (std::holds_alternative<Pellis::Request::ConfigureLogging>(request.payload))
        return Pellis::Response::configureLogging().encoded();
    if (std::holds_alternative<Pellis::Request::Start>(request.payload)) return Pellis::Response::start().encoded();
    std::vector<std::optional<ProcessID>> pids;
    // Any other payload would make std::get throw std::bad_variant_access.
    for (const auto& window : std::get<Pellis::Request::SourcePIDs>(request.payload).windows) {
        const auto found = answers_.find(window.windowID);
        // One entry per window, in request order: with only window 5 set to 42, a request for 5
        // and 6 yields 42 and an absent owner.
        pids.push_back(found == answers_.end() ? std::nullopt : found->second);
    }
    return Pellis::Response::sourcePIDs(std::move(pids)).encoded();
}

}  // namespace vell::test
