/*
 * Keeps the push handlers and arrival observers of a link and routes each push to them by its kind
 * string. A push first runs the matching observers on the delivering thread, then is posted to the
 * executor, where the handlers hear it. Both tables share one mutex and one id counter. The
 * introduction and callOrThrow rest on the virtual call and turn a refused reply into an
 * exception.
 */
#include "Simulator/Link/Link.h"

#include "Platform/Log/SystemLog.h"
#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Protocol/Codec.h"

#include <unistd.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vell::sim {

ProcessIdentity ProcessIdentity::current(std::string bundleIdentifier, std::string name, ActivationPolicy activationPolicy) {
    return {getpid(), std::move(bundleIdentifier), std::move(name), {}, activationPolicy, {}};
}

std::vector<Link::PushHandler> Link::Handlers::ofKind(Table Handlers::*table, const std::string& kind) {
    std::lock_guard lock(mutex);
    std::vector<PushHandler> matching;
    // Ids only grow and the map is ordered by id, so handlers come out in the order they were
    // added.
    for (const auto& [id, entry] : this->*table) {
        if (entry.first == kind) matching.push_back(entry.second);
    }
    return matching;
}

Link::PushHandlerId Link::Handlers::add(Table Handlers::*table, std::string kind, PushHandler handler) {
    std::lock_guard lock(mutex);
    const PushHandlerId id = next++;
    (this->*table).emplace(id, std::pair{std::move(kind), std::move(handler)});
    return id;
}

Link::PushHandlerId Link::addPushHandler(std::string kind, PushHandler handler) {
    return handlers_->add(&Handlers::entries, std::move(kind), std::move(handler));
}

Link::PushHandlerId Link::addArrivalObserver(std::string kind, PushHandler observer) {
    return handlers_->add(&Handlers::arrivalObservers, std::move(kind), std::move(observer));
}

void Link::removePushHandler(PushHandlerId id) {
    // An id sits in at most one table, so the other erase does nothing. A handler already copied
    // out by ofKind can still run after this returns.
    std::lock_guard lock(handlers_->mutex);
    handlers_->entries.erase(id);
    handlers_->arrivalObservers.erase(id);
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
    // A push that is not an object gets end() here, so the next test covers it too.
    const auto kind = push.is_object() ? push.find("push") : push.end();
    if (kind == push.end() || !kind->is_string()) return logMisshapenPush(push, "it names no kind");
    const std::string& named = kind->get_ref<const std::string&>();
    for (const auto& observer : handlers_->ofKind(&Handlers::arrivalObservers, named)) observer(push);
    // `named` points into `push`, so the kind is copied before the push is moved; captures are
    // initialised in the order written.
    executor.post([handlers = std::weak_ptr(handlers_), kind = named, push = std::move(push)] {
        const auto alive = handlers.lock();
        if (!alive) return;
        // Handlers are looked up when the work runs, so one removed since the push arrived is not
        // called.
        for (const auto& handler : alive->ofKind(&Handlers::entries, kind)) handler(push);
    });
}

nlohmann::json callOrThrow(Link& link, std::string_view method, nlohmann::json args) {
    Reply reply = link.call(method, std::move(args));
    if (!reply.ok()) throw std::runtime_error(reply.message.empty() ? "error " + std::to_string(reply.error) : reply.message);
    return std::move(reply.result);
}

bool isNotificationNamed(const nlohmann::json& push, std::string_view name) {
    const auto found = push.find("name");
    return found != push.end() && found->is_string() && found->get_ref<const std::string&>() == name;
}

void logMisshapenPush(const nlohmann::json& push, std::string_view why) {
    constexpr std::size_t kShownBytes = 200;
    // Replacing invalid UTF-8 keeps dump from throwing on the very push being reported.
    std::string shown = push.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (shown.size() > kShownBytes) {
        // With a three-byte character in bytes 199 to 201, byte 200 is a continuation byte, so the
        // cut moves back to 199 and the whole character is left out.
        std::size_t cut = kShownBytes;
        while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xc0) == 0x80) --cut;  // inside a character
        shown = shown.substr(0, cut) + "…";
    }
    writeToSystemLog({LogLevel::error, "com.dravik.Vell", "Simulator",
                      "Dropped a push of the wrong shape from the simulated Mac (" + std::string(why) + "): " + shown});
}

}  // namespace vell::sim
