/*
 * Answers Focus questions by calls on the link and turns each reply into a status or an optional
 * flag; no answer is kept between calls.
 */
#include "Platform/Simulated/System/SimulatedFocusStatusCenter.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Simulated/System/SimulatedAuthorizationStatus.h"
#include "Simulator/Protocol/CallNames.h"

namespace vell {

FocusAuthorizationStatus SimulatedFocusStatusCenter::authorizationStatus() {
    return authorizationStatusIn<FocusAuthorizationStatus>(link_.call(sim::callNames::system::focusAuthorization));
}

std::optional<bool> SimulatedFocusStatusCenter::isFocused() {
    const sim::Reply reply = link_.call(sim::callNames::system::focusStatus);
    // None means the state could not be read, which callers can tell from a false that was read.
    if (!reply.ok() || !reply.result.is_object()) return std::nullopt;
    const auto focused = reply.result.find("isFocused");
    if (focused == reply.result.end() || !focused->is_boolean()) return std::nullopt;
    return focused->get<bool>();
}

void SimulatedFocusStatusCenter::requestAuthorization(std::function<void(FocusAuthorizationStatus)> completion) {
    const auto status = authorizationStatusIn<FocusAuthorizationStatus>(
        link_.call(sim::callNames::system::requestAuthorization, {{"permission", "focusStatus"}}));
    // The status is captured by value and this is not captured, so the posted task does not need
    // the object.
    mainExecutor().post([completion = std::move(completion), status] {
        if (completion) completion(status);
    });
}

}  // namespace vell
