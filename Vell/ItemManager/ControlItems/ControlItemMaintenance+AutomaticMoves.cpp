/*
 * Runs one automatic move through the owner's move function and turns its outcome into the
 * three-way answer that the order and icon code passes on unchanged.
 */
#include "Vell/ItemManager/ControlItems/ControlItemMaintenance.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/ItemManager/Common/MoveAttemptAcceptanceRecorder.h"

#include <memory>

namespace vell {

namespace {

// The options of every automatic relocation of the dividers' neighbourhood; the begin check asks the caller's
// gate and records that a move began.
MoveOptions automaticMoveOptions(std::function<bool()> gate, std::shared_ptr<MoveAttemptAcceptanceRecorder> recorder) {
    MoveOptions options;
    options.maxMoveAttempts = 8;
    options.hideCursorAcrossAttempts = true;
    options.shouldBegin = [gate = std::move(gate), recorder = std::move(recorder)] {
        // An empty gate lets the move begin. The flag is set only after the gate has agreed, so a
        // refusal leaves no trace of a begun move.
        if (gate && !gate()) return false;
        recorder->didAcceptMoveAttempt = true;
        return true;
    };
    options.isUserInitiated = false;
    return options;
}

}  // namespace

Task<std::optional<bool>> ControlItemMaintenance::moveAutomatically(AutomaticMove request) {
    requireMainActor();
    auto recorder = std::make_shared<MoveAttemptAcceptanceRecorder>();
    std::exception_ptr failure;
    try {
        co_await move_(request.item, request.destination, automaticMoveOptions(std::move(request.gate), recorder));
        co_return true;
    } catch (...) {
        // Only kept here and handled below, because co_await is not allowed inside a catch block
        // and the failure report has to be awaited.
        failure = std::current_exception();
    }
    if (isMoveSuperseded(failure)) {
        log_.debug(request.staleLine);
    } else {
        log_.error(request.failureLine + errorDescription(failure));
        co_await reportAutomaticMoveFailure_(request.item, request.destination, request.expectedSection, failure,
                                             request.requester);
    }
    // The flag tells the two failures apart: a move refused by the gate answers false, while one
    // that was accepted and then threw answers none, since the bar may have changed.
    if (recorder->didAcceptMoveAttempt) co_return std::nullopt;
    co_return false;
}

}  // namespace vell
