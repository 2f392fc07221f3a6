#pragma once

#include "Platform/Simulated/KeptFacts.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Simulator/Link/Link.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vell {

// The link a simulated platform talks through. The facts of KeptFacts.h are asked of the simulated Mac once and
// answered again from what it said, until it pushes a notification that changes them or the caller's own call
// does; every other call, and a call that a fault is armed for, goes to the simulated Mac. The notifications are
// heard as they arrive, before anyone is told of the change, so no fact is answered after the push that ends it
// has come, and an answer read while such a push came is not kept. Calls come from any thread; pushes reach the
// handlers of the link it passes calls on to.
//
// Typical use: SimulatedPlatform makes one over the link it is given, and every facility talks through it.
class FactCachingLink final : public sim::Link {
public:
    explicit FactCachingLink(std::unique_ptr<sim::Link> simulatedMac);
    ~FactCachingLink() override;
    FactCachingLink(const FactCachingLink&) = delete;
    FactCachingLink& operator=(const FactCachingLink&) = delete;

    sim::Reply call(std::string_view method, nlohmann::json args = nlohmann::json::object()) override;
    void send(std::string_view method, nlohmann::json args) override;

private:
    // One answer, with the windows its call or the answer itself named.
    struct Answer {
        nlohmann::json result;
        std::vector<WindowID> windows;
    };

    // Shared with the arrival observer, which may run on the thread reading the simulated Mac's pushes.
    struct Kept {
        std::mutex mutex;
        // By fact, then by the call and its arguments.
        std::map<KeptFact, std::map<std::string, Answer>> answers;
        // Counts the ends of each fact, so an answer read across one is not kept.
        std::map<KeptFact, std::uint64_t> ends;
        std::set<std::string, std::less<>> faultedCalls;
        bool subscribed = false;

        // Forgets the facts, or, given windows, only what was asked about them of those kept by window.
        void forget(const std::vector<KeptFact>& facts,
                    const std::optional<std::vector<WindowID>>& windows = std::nullopt);
        void hear(const nlohmann::json& push);
        void takeFaultedCalls(const nlohmann::json& info);
    };

    sim::Reply keptCall(KeptFact fact, std::string_view method, const nlohmann::json& args);
    // The notifications are asked for before the first fact is kept; whether they are.
    bool subscribeOnce();

    const std::unique_ptr<sim::Link> simulatedMac_;
    const std::shared_ptr<Kept> kept_ = std::make_shared<Kept>();
    PushHandlerId arrivals_ = 0;
};

}  // namespace vell
