#pragma once

#include "Platform/Concurrency/Executor.h"
#include "Simulator/Link/ProcessIdentity.h"
#include "Simulator/Protocol/Reply.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vell::sim {

// The simulator cannot be reached (not running, gone, or it refused the connection).
class LinkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A connection to the simulated Mac, the one thing the simulator-backed platform facilities talk through.
// Calls are synchronous and may come from any thread; pushes from the simulator (tapped events,
// notifications) run on the executor the link was made with.
class Link {
public:
    using PushHandler = std::function<void(const nlohmann::json&)>;
    using PushHandlerId = std::uint64_t;

    virtual ~Link() = default;

    // Makes a call and waits for its answer. Throws LinkError when the simulator is gone.
    virtual Reply call(std::string_view method, nlohmann::json args = nlohmann::json::object()) = 0;
    // Sends a call whose answer nobody waits for.
    virtual void send(std::string_view method, nlohmann::json args) = 0;

    // Runs `handler` for every push of the kind ("tap", "notification").
    PushHandlerId addPushHandler(std::string kind, PushHandler handler);
    void removePushHandler(PushHandlerId id);

protected:
    // Sends the introduction; throws LinkError when the simulator refuses it.
    void introduce(const std::optional<ProcessIdentity>& identity);
    // Hands the push to its handlers on the executor, unless the link is gone by then.
    void deliverPush(Executor& executor, nlohmann::json push);

private:
    struct Handlers {
        std::mutex mutex;
        std::map<PushHandlerId, std::pair<std::string, PushHandler>> entries;
        PushHandlerId next = 1;
    };

    std::shared_ptr<Handlers> handlers_ = std::make_shared<Handlers>();
};

}  // namespace vell::sim
