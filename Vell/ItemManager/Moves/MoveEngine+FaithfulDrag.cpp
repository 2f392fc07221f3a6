/*
 * Performs a move as a drag of separate events: the press, the steps between, a wait for the item
 * to respond, and a release at a point worked out from a fresh reading. The posts and the wait are
 * charged to one budget, which is checked after each of them. An error on the way leaves the
 * release guard unconfirmed. The result is the item's origin after the release has settled;
 * whether that is the wanted place is not judged here.
 */
#include "Vell/ItemManager/Moves/MoveEngine.h"

#include "Platform/Platform.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/ItemManager/Moves/MoveTransactionBudget.h"
#include "Vell/ItemManager/Moves/PressReleaseGuard.h"

namespace vell {

namespace {

constexpr Duration kDraggedStepPause = std::chrono::milliseconds(8);
constexpr Duration kReleaseSettle = std::chrono::milliseconds(30);

EventFlags flagsOf(MoveSubtype subtype) { return subtype == MoveSubtype::mouseUp ? EventFlags{} : EventFlags::command; }

}  // namespace

Task<Point> MoveEngine::performFaithfulDrag(std::vector<MoveGesture::Step> steps, FaithfulDragContext context,
                                                    Duration stepLimit, MoveDestination destination,
                                                    DisplayID display, MoveTransactionBudget budget,
                                                    SettledMovePair pair) {
    const std::size_t count = steps.size();
    // The gesture must end in a release, and the empty case is tested first because back() needs
    // an element.
    if (count == 0 || steps.back().subtype != MoveSubtype::mouseUp) {
        throw EventError(EventError::Kind::eventCreationFailure, context.item);
    }
    // A gesture of one step is just the release, so no press is posted and the opening event stays
    // unused.
    if (count >= 2) {
        if (steps.front().subtype != MoveSubtype::mouseDown) {
            throw EventError(EventError::Kind::eventCreationFailure, context.item);
        }
        auto press = chargedToBudget(budget, postMoveStep(context.openingEvent, context.item, stepTimeout(budget, 1, stepLimit), 1));
        co_await std::move(press);
        budget.throwIfSpent();
        // The steps between the press and the final release, each checked against a fresh reading first.
        for (std::size_t index = 1; index + 1 < count; ++index) {
            // With five steps the index runs from 1 to 3. The first step was posted as the opening
            // event, and the last one's point is not used, since the release point is computed
            // below.
            const MoveGesture::Step& step = steps[index];
            const CurrentMoveEndpoints endpoints =
                co_await settledMoveEndpoints(pair, context.item, destination.item, display, false);
            // Called for its exception: the placements are ignored, but an endpoint that went
            // stale ends the drag before another step is posted.
            validateMoveGeometry(endpoints.source, endpoints.target, endpoints.snapshot, display);
            // The point is the planned one, while the window comes from the fresh reading.
            Event event = makeMoveEvent(platform_.events(), context.source, eventType(step.subtype), step.point,
                                        flagsOf(step.subtype), endpoints.source.windowID, context.item);
            auto post = chargedToBudget(budget, postMoveStep(std::move(event), endpoints.source, stepTimeout(budget, 1, stepLimit), 1));
            co_await std::move(post);
            budget.throwIfSpent();
            if (step.subtype == MoveSubtype::mouseDragged) co_await budget.sleepWithinBudget(kDraggedStepPause);
        }
    }
    auto response = chargedToBudget(budget, waitForItemResponse(context.item, stepTimeout(budget, 1, stepLimit), context.startOrigin));
    co_await std::move(response);
    budget.throwIfSpent();

    // The bar may have shifted during the drag, so the endpoints are read again and the release
    // follows the target's present bounds.
    const CurrentMoveEndpoints endpoints =
        co_await settledMoveEndpoints(pair, context.item, destination.item, display, false);
    validateMoveGeometry(endpoints.source, endpoints.target, endpoints.snapshot, display);
    const MoveDestination current{destination.side, endpoints.target};
    const auto [startPoint, endPoint] =
        movePoints(endpoints.source, current, display, endpoints.source.bounds, endpoints.target.bounds);
    // On the item's own top edge: the item is held under the pointer, so the release names its window.
    const Point releasePoint{endPoint.x, endpoints.source.bounds.minY()};
    Event release = makeMoveEvent(platform_.events(), context.source, EventType::leftMouseUp, releasePoint, EventFlags{},
                                  endpoints.source.windowID, context.item);
    auto post = chargedToBudget(budget, postMoveStep(std::move(release), endpoints.source, stepTimeout(budget, 2, stepLimit), 2));
    co_await std::move(post);
    budget.throwIfSpent();
    // Reached only when the release was posted within the budget; a throw before this leaves the
    // guard to treat the button as not confirmed released.
    context.releaseGuard->confirmRelease();
    co_await budget.sleepWithinBudget(kReleaseSettle);
    const CurrentMoveEndpoints landed =
        co_await settledMoveEndpoints(pair, context.item, destination.item, display, false);
    co_return landed.source.bounds.origin;
}

}  // namespace vell
