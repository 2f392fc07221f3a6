#include "Simulator/Link/Link.h"

#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Protocol/Codec.h"

#include <unistd.h>

#include <vector>

namespace vell::sim {

ProcessIdentity ProcessIdentity::current(std::string bundleIdentifier, std::string name, ActivationPolicy activationPolicy) {
    return {getpid(), std::move(bundleIdentifier), std::move(name), {}, activationPolicy, {}};
}

Link::PushHandlerId Link::addPushHandler(std::string kind, PushHandler handler) {
    std::lock_guard lock(handlers_->mutex);
    const PushHandlerId id = handlers_->next++;
    handlers_->entries.emplace(id, std::pair{std::move(kind), std::move(handler)});
    return id;
}

void Link::removePushHandler(PushHandlerId id) {
    std::lock_guard lock(handlers_->mutex);
    handlers_->entries.erase(id);
}

void Link::introduce(const std::optional<ProcessIdentity>& identity) {
    nlohmann::json args = nlohmann::json::object();
    if (identity) {
        args["process"] = {{"pid", identity->pid},
                           {"bundleIdentifier", identity->bundleIdentifier},
                           {"name", identity->name},
                           {"bundlePath", identity->bundlePath},
                           {"activationPolicy", codec::encode(identity->activationPolicy)},
                           {"urlSchemes", identity->urlSchemes}};
    }
    const Reply reply = call(callNames::session::hello, args);
    if (!reply.ok()) throw LinkError("the simulator refused the connection: " + reply.message);
}

void Link::deliverPush(Executor& executor, nlohmann::json push) {
    executor.post([handlers = std::weak_ptr(handlers_), push = std::move(push)] {
        const auto alive = handlers.lock();
        if (!alive) return;
        std::vector<PushHandler> matching;
        {
            std::lock_guard lock(alive->mutex);
            for (const auto& [id, entry] : alive->entries) {
                if (push.value("push", std::string()) == entry.first) matching.push_back(entry.second);
            }
        }
        for (const auto& handler : matching) handler(push);
    });
}

}  // namespace vell::sim
