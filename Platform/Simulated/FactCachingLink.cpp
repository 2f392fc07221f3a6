/*
 * Answers repeated questions about the simulated Mac from memory and passes the other calls on. A
 * call goes first to keptFactOf: if it asks for a kept fact, keptCall looks it up or asks and
 * stores it; if not, it is forwarded and the facts it changes are forgotten. Pushes reach
 * Kept::hear through an arrival observer, possibly on another thread, so the mutex in Kept guards
 * everything the two sides share. The mutex is never held while the simulated Mac is being called.
 */
#include "Platform/Simulated/FactCachingLink.h"

#include "Simulator/Protocol/CallNames.h"

#include <algorithm>
#include <utility>

namespace vell {

namespace {

constexpr char kFaultedCallsDidChange[] = "faultedCallsDidChange";

std::optional<WindowID> windowNumber(const nlohmann::json& value) {
    if (!value.is_number_integer()) return std::nullopt;
    const auto number = value.get<std::int64_t>();
    if (!std::in_range<WindowID>(number)) return std::nullopt;
    return static_cast<WindowID>(number);
}

// The windows an object names, added to `windows`: its "window", and each of its "windows".
void addWindowsNamedBy(const nlohmann::json& object, std::vector<WindowID>& windows) {
    if (!object.is_object()) return;
    const auto take = [&windows](const nlohmann::json& value) {
        if (const auto number = windowNumber(value)) windows.push_back(*number);
    };
    if (const auto window = object.find("window"); window != object.end()) take(*window);
    if (const auto many = object.find("windows"); many != object.end() && many->is_array()) {
        for (const auto& window : *many) take(window);
    }
}

// The windows an answer is about: those its call's arguments name, and those the answer names itself (the window
// of an own status item).
std::vector<WindowID> windowsOfAnswer(const nlohmann::json& args, const nlohmann::json& result) {
    // A call with {"window": 7} answered by {"windows": [7, 9]} gives 7, 7, 9. The duplicate does
    // not matter, as the list is only searched.
    std::vector<WindowID> windows;
    addWindowsNamedBy(args, windows);
    addWindowsNamedBy(result, windows);
    return windows;
}

// The windows a notification is about, none when it is about every window or none.
std::optional<std::vector<WindowID>> windowsToldOf(const nlohmann::json& push) {
    const auto info = push.find("info");
    if (info == push.end() || !info->is_object()) return std::nullopt;
    std::vector<WindowID> windows;
    addWindowsNamedBy(*info, windows);
    // With no windows to go by, forget drops the whole fact, so an unclear push ends too much
    // rather than too little.
    if (windows.empty()) return std::nullopt;
    return windows;
}

}  // namespace

// The caller must hold the mutex; forget does not lock it itself.
void FactCachingLink::Kept::forget(const std::vector<KeptFact>& facts,
                                   const std::optional<std::vector<WindowID>>& windows) {
    for (const KeptFact fact : facts) {
        // Counted even when nothing is stored, because keptCall compares this number to learn
        // whether an answer still on its way has been overtaken.
        ++ends[fact];
        if (!windows || !isKeptByWindow(fact)) {
            answers.erase(fact);
            continue;
        }
        // If windows 7 and 9 were each asked about and the push names 7, only the answer for 7
        // goes; an answer that named both would go too.
        std::erase_if(answers[fact], [&](const auto& entry) {
            const auto& named = entry.second.windows;
            return std::ranges::any_of(*windows, [&](WindowID window) {
                return std::find(named.begin(), named.end(), window) != named.end();
            });
        });
    }
}

void FactCachingLink::Kept::hear(const nlohmann::json& push) {
    const auto name = push.find("name");
    if (name == push.end() || !name->is_string()) return;
    const auto facts = factsEndedByNotification(name->get_ref<const std::string&>());
    if (facts.empty()) return;
    std::lock_guard lock(mutex);
    if (*name != kFaultedCallsDidChange) return forget(facts, windowsToldOf(push));
    // One lock covers both steps, so no thread sees the old answers together with the new set of
    // faulted calls.
    forget(facts);
    takeFaultedCalls(push.value("info", nlohmann::json()));
}

void FactCachingLink::Kept::takeFaultedCalls(const nlohmann::json& info) {
    // The set is replaced, not added to: a call absent from the new list may be kept again.
    faultedCalls.clear();
    if (!info.is_object()) return;
    const auto calls = info.find("calls");
    if (calls == info.end() || !calls->is_array()) return;
    for (const auto& call : *calls) {
        if (call.is_string()) faultedCalls.insert(call.get<std::string>());
    }
}

FactCachingLink::FactCachingLink(std::unique_ptr<sim::Link> simulatedMac) : simulatedMac_(std::move(simulatedMac)) {
    shareHandlersOf(*simulatedMac_);
    // The observer holds its own share of kept_ rather than this link, so the state lives as long
    // as the observer does.
    arrivals_ = addArrivalObserver("notification", [kept = kept_](const nlohmann::json& push) { kept->hear(push); });
}

FactCachingLink::~FactCachingLink() { removePushHandler(arrivals_); }

sim::Reply FactCachingLink::call(std::string_view method, nlohmann::json args) {
    if (const auto fact = keptFactOf(method)) return keptCall(*fact, method, args);
    sim::Reply reply = simulatedMac_->call(method, std::move(args));
    const bool subscribes = method == sim::callNames::notifications::subscribe && reply.ok();
    // Facts are forgotten after the call has returned, which also drops answers another thread
    // read while it ran. A failed call ends them as well, since it may have changed something. A
    // caller's own successful subscribe spares subscribeOnce its call.
    if (const auto ended = factsEndedByCall(method); !ended.empty() || subscribes) {
        std::lock_guard lock(kept_->mutex);
        kept_->forget(ended);
        kept_->subscribed = kept_->subscribed || subscribes;
    }
    return reply;
}

void FactCachingLink::send(std::string_view method, nlohmann::json args) {
    simulatedMac_->send(method, std::move(args));
    if (const auto ended = factsEndedByCall(method); !ended.empty()) {
        std::lock_guard lock(kept_->mutex);
        kept_->forget(ended);
    }
}

sim::Reply FactCachingLink::keptCall(KeptFact fact, std::string_view method, const nlohmann::json& args) {
    // Without the notifications nothing that ends a fact would be heard.
    if (!subscribeOnce()) return simulatedMac_->call(method, args);
    // The dump writes object keys in sorted order, so equal arguments give equal keys. The name
    // comes first because several calls share one fact's map.
    std::string key = std::string(method) + args.dump();
    std::uint64_t endsBefore = 0;
    {
        std::lock_guard lock(kept_->mutex);
        if (!kept_->faultedCalls.contains(method)) {
            const auto& answers = kept_->answers[fact];
            if (const auto found = answers.find(key); found != answers.end()) {
                return sim::Reply::success(found->second.result);
            }
        }
        endsBefore = kept_->ends[fact];
    }
    sim::Reply reply = simulatedMac_->call(method, args);
    if (!reply.ok()) return reply;
    std::lock_guard lock(kept_->mutex);
    // If ends was 4 before the call and a push made it 5 meanwhile, the reply is returned but not
    // stored. The faulted set is checked again because it may have changed during the call too.
    if (kept_->ends[fact] == endsBefore && !kept_->faultedCalls.contains(method)) {
        kept_->answers[fact].insert_or_assign(std::move(key), Answer{reply.result, windowsOfAnswer(args, reply.result)});
    }
    return reply;
}

bool FactCachingLink::subscribeOnce() {
    {
        std::lock_guard lock(kept_->mutex);
        if (kept_->subscribed) return true;
    }
    const sim::Reply subscribed = simulatedMac_->call(sim::callNames::notifications::subscribe);
    std::lock_guard lock(kept_->mutex);
    // Two threads may both get here and subscribe. The "or" keeps a success noted by the other
    // when this one failed; if neither succeeded, the next kept call tries again.
    kept_->subscribed = kept_->subscribed || subscribed.ok();
    return kept_->subscribed;
}

}  // namespace vell
