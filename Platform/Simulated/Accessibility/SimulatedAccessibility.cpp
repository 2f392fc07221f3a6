/*
 * Carries the shared request path of the simulated accessibility interface, plus the calls that
 * concern elements, time-outs and trust. A request goes from ask through the link to answerOf,
 * which either waits out a silent application or maps the reply's code; decoded then turns a
 * successful result into output. Time-outs live in two places, on each element and in an atomic
 * global value, and timeoutFor picks between them at the moment of the wait.
 */
#include "Platform/Simulated/Accessibility/SimulatedAccessibility.h"

#include "Platform/Accessibility/ThreadSleep.h"
#include "Platform/Simulated/Accessibility/SimulatedValueCoding.h"
#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Protocol/Codec.h"

namespace vell {

namespace accessibilityCalls = sim::callNames::accessibility;

namespace {

using nlohmann::json;

// The number is 0 for both kinds made here, so kind and pid alone tell these tokens apart.
json elementToken(std::string_view kind, ProcessID pid) { return {{"kind", kind}, {"pid", pid}, {"number", 0}}; }

// The code alone is not enough: cannotComplete without the flag is returned at once, with no wait.
// The object test must precede value, which throws on any other JSON type.
bool isNotAnswering(const sim::Reply& reply) {
    return reply.error == static_cast<std::int32_t>(AXErrorCode::cannotComplete) && reply.result.is_object() &&
           reply.result.value("notAnswering", false);
}

}  // namespace

// The simulator answers with the interface's own codes; anything else (a call it could not read, an injected
// failure without a code of the interface) is a plain failure.
AXErrorCode SimulatedAccessibility::errorOf(const sim::Reply& reply) {
    if (reply.error == 0) return AXErrorCode::success;
    // For example, -25204 is passed on as that code, while 7 becomes failure.
    return reply.error < 0 ? static_cast<AXErrorCode>(reply.error) : AXErrorCode::failure;
}

SimulatedAccessibility::SimulatedAccessibility(sim::Link& link)
    : link_(link), observers_(std::make_shared<SimulatedObserverHub>(link)) {}

SimulatedAccessibility::~SimulatedAccessibility() = default;

// Builds the token locally without asking the simulator, so a pid with no process behind it still
// gives an element; an error can only show on a later call.
AXUIElementRef SimulatedAccessibility::createApplication(ProcessID pid) {
    return std::make_shared<SimulatedElement>(elementToken("application", pid));
}

AXUIElementRef SimulatedAccessibility::createSystemWide() {
    return std::make_shared<SimulatedElement>(elementToken("systemWide", 0));
}

SimulatedAccessibility::Answer SimulatedAccessibility::ask(const AXUIElementRef& element, std::string_view method,
                                                           json args) {
    const auto* simulated = dynamic_cast<const SimulatedElement*>(element.get());
    if (!simulated) return {AXErrorCode::illegalArgument, nullptr};
    // Set after the caller's arguments, so it replaces any "element" entry already there.
    args["element"] = simulated->token();
    return answerOf(link_.call(method, std::move(args)), *simulated);
}

SimulatedAccessibility::Answer SimulatedAccessibility::answerOf(const sim::Reply& reply, const SimulatedElement& element) {
    if (isNotAnswering(reply)) {
        sleepThread(timeoutFor(element));
        return {AXErrorCode::cannotComplete, nullptr};
    }
    return {errorOf(reply), reply.result};
}

Duration SimulatedAccessibility::timeoutFor(const SimulatedElement& element) const {
    // An element's own value wins over the global one, and 0 means unset: own 2 with global 10
    // waits 2 seconds, own 0 with global 10 waits 10, and both 0 waits 6. The system-wide element
    // skips its own value because setMessagingTimeout also stores it as the global one.
    const float own = element.isSystemWide() ? 0 : element.messagingTimeout();
    const float global = globalTimeout_.load();
    return seconds(own > 0 ? own : global > 0 ? global : kDefaultMessagingTimeout);
}

AXErrorCode SimulatedAccessibility::decoded(const Answer& answer, const std::function<void(const json&)>& decode) {
    if (answer.error != AXErrorCode::success) return answer.error;
    try {
        decode(answer.result);
        // Only JSON exceptions are turned into a code here; others pass through to the caller.
        return AXErrorCode::success;
    } catch (const json::exception&) {
        return AXErrorCode::illegalArgument;
    }
}

AXErrorCode SimulatedAccessibility::getPid(const AXUIElementRef& element, ProcessID& pid) {
    return decoded(ask(element, accessibilityCalls::pid), [&](const json& result) { pid = result.get<ProcessID>(); });
}

AXErrorCode SimulatedAccessibility::copyElementAtPosition(const AXUIElementRef& element, float x, float y,
                                                          AXUIElementRef& found) {
    const Answer answer = ask(element, accessibilityCalls::elementAtPosition, {{"point", sim::codec::encode(Point{x, y})}});
    return decoded(answer, [&](const json& result) {
        // Throws when the key is absent or the result is no object, which keeps found unchanged.
        static_cast<void>(result.at("kind"));  // a token, or the answer is unreadable
        found = std::make_shared<SimulatedElement>(result);
    });
}

AXErrorCode SimulatedAccessibility::setMessagingTimeout(const AXUIElementRef& element, float seconds) {
    const auto* simulated = dynamic_cast<const SimulatedElement*>(element.get());
    // Written as a negated comparison so that NaN is refused too; seconds < 0 would be false for
    // it.
    if (!simulated || !(seconds >= 0)) return AXErrorCode::illegalArgument;
    // The simulator must accept the value before it is stored here, so a refusal keeps the old
    // time-out. If this request itself goes unanswered, the wait uses the old value as well.
    const AXErrorCode error = ask(element, accessibilityCalls::setMessagingTimeout, {{"timeout", seconds}}).error;
    if (error != AXErrorCode::success) return error;
    // Storing 0 on the system-wide element brings the six-second default back; on another element
    // it restores the global value.
    if (simulated->isSystemWide()) globalTimeout_.store(seconds);
    simulated->setMessagingTimeout(seconds);
    return AXErrorCode::success;
}

bool SimulatedAccessibility::isProcessTrustedWithOptions(const AXObject::Dictionary& options) {
    const auto prompt = options.find(std::string(kAXTrustedCheckOptionPrompt));
    const bool asksToPrompt = prompt != options.end() && prompt->second.is<bool>() && *prompt->second.as<bool>();
    const sim::Reply reply = link_.call(accessibilityCalls::isProcessTrusted, {{"prompt", asksToPrompt}});
    // A failed call or a result that is not a boolean counts as not trusted.
    return reply.ok() && reply.result.is_boolean() && reply.result.get<bool>();
}

void SimulatedAccessibility::postApplicationNotification(std::string_view notification,
                                                         const AXObject::Dictionary& userInfo) {
    // The reply is dropped, and since answerOf is not involved, this call never holds the caller
    // for a messaging time-out.
    link_.call(accessibilityCalls::postApplicationNotification,
               {{"notification", notification}, {"info", encodeAXObject(AXObject(userInfo))}});
}

}  // namespace vell
