#pragma once

#include "Platform/Coding/Json.h"
#include "Platform/Concurrency/Executor.h"
#include "Simulator/Link/ProcessIdentity.h"
#include "Simulator/Protocol/Reply.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

    // Runs `handler` for every push of the kind ("tap", "notification"). A handler that reads its push does so with
    // addPushReader instead.
    PushHandlerId addPushHandler(std::string kind, PushHandler handler);
    // Reads every push of the kind with `read`, which answers an optional value (none for a push that is not for
    // its handler, a notification of another name) and throws, as the codec's decoders do, on a push of the wrong
    // shape; `handle` gets what was read. A push of the wrong shape is logged and dropped, never handled in part.
    template <class Read, class Handle>
    PushHandlerId addPushReader(std::string kind, Read read, Handle handle);
    // Runs `observer` for every push of the kind as soon as it arrives, on the thread that reads it (in a world of
    // this process: within the change that pushes it), before any handler hears it: for state that must not
    // outlive the fact the push ends. It runs on any thread, so it only takes a lock of its own, briefly.
    PushHandlerId addArrivalObserver(std::string kind, PushHandler observer);
    void removePushHandler(PushHandlerId id);

protected:
    // Sends the introduction; throws LinkError when the simulator refuses it.
    void introduce(const std::optional<ProcessIdentity>& identity);
    // Tells the arrival observers at once and hands the push to its handlers on the executor, unless the link is
    // gone by then.
    void deliverPush(Executor& executor, nlohmann::json push);
    // A link that passes another's calls on hands its pushes to the same handlers and observers.
    void shareHandlersOf(Link& other) { handlers_ = other.handlers_; }

private:
    struct Handlers {
        using Table = std::map<PushHandlerId, std::pair<std::string, PushHandler>>;

        std::mutex mutex;
        Table entries;
        Table arrivalObservers;
        PushHandlerId next = 1;

        PushHandlerId add(Table Handlers::*table, std::string kind, PushHandler handler);
        // The table's handlers of the kind, copied under the lock so that none runs while it is held.
        std::vector<PushHandler> ofKind(Table Handlers::*table, const std::string& kind);
    };

    std::shared_ptr<Handlers> handlers_ = std::make_shared<Handlers>();
};

// Whether the push is the notification of that name; a notification of no name is none.
bool isNotificationNamed(const nlohmann::json& push, std::string_view name);

// The result of a call, or std::runtime_error with the simulator's explanation when it refuses the call; LinkError
// when the simulator is gone.
nlohmann::json callOrThrow(Link& link, std::string_view method, nlohmann::json args = nlohmann::json::object());

// Says in the system log that a push could not be read and is dropped.
void logMisshapenPush(const nlohmann::json& push, std::string_view why);

template <class Read, class Handle>
Link::PushHandlerId Link::addPushReader(std::string kind, Read read, Handle handle) {
    return addPushHandler(std::move(kind), [read = std::move(read), handle = std::move(handle)](const nlohmann::json& push) {
        decltype(read(push)) value;
        try {
            value = read(push);
        } catch (const std::exception& error) {
            return logMisshapenPush(push, error.what());
        }
        if (value) handle(std::move(*value));
    });
}

}  // namespace vell::sim
