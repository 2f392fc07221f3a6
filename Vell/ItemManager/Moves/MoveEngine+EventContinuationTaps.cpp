/*
 * Builds the event taps that carry a synthetic event through its round trip and end the wait for
 * it. The callbacks find the running cycle through a shared slot, so one set of taps can serve
 * several cycles in turn. The entry marker makes EventTap 1 post the event at the second location,
 * where EventTap 2 recognises it. For a move, EventTap 2 posts it again at the first location and
 * EventTap 3 recognises it there. The last tap of the round asks for another post or sends the
 * exit marker, on which EventTap 1 resumes the waiting continuation.
 */
#include "Vell/ItemManager/Moves/MoveEngine.h"

#include "Platform/Platform.h"
#include "Vell/Foundation/RectDescription.h"
#include "Vell/Input/EventTap.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/ItemManager/Moves/EventPosting.h"

#include <string>

namespace vell {

namespace {

using Context = std::shared_ptr<const EventContinuationContext>;
using Cells = std::shared_ptr<EventContinuationCells>;
using Slot = std::shared_ptr<const EventContinuationSlot>;
using CycleCallback = std::function<std::optional<Event>(const Event&, EventTap&, const Context&, const Cells&)>;

std::int64_t userData(const Event& event) { return event.integerField(EventField::eventSourceUserData); }

// A tap's callback for the cycle in the slot; with no cycle there, or once the tap is done with it, the event
// passes untouched.
EventTap::Callback forCurrentCycle(Slot slot, CycleCallback callback) {
    return [slot = std::move(slot), callback = std::move(callback)](const Event& event,
                                                                     EventTap& tap) -> std::optional<Event> {
        // Read once per event, so the context and the cells handed to the callback belong to the
        // same cycle even if the slot changes hands meanwhile.
        const auto cycle = slot->current();
        // Being finished is recorded for each tap separately: EventTap 2 can be done with a move
        // while EventTap 3 still waits for the last echo.
        if (!cycle || cycle->cells->hasFinished(tap)) return event;
        return callback(event, tap, cycle->context, cycle->cells);
    };
}

// The matcher of "EventTap 2" and "EventTap 3": the event itself gets the match action and goes on marked for the
// target process; another echo of it (same user data, other windows) gets the mismatch action, if any.
using MatchAction = std::function<void(EventTap&, const Context&, const Cells&)>;
using MismatchAction = std::function<void(const Event&, const Context&, const Cells&)>;
CycleCallback echoMatcher(MatchAction onMatch, MismatchAction onMismatch) {
    return [onMatch, onMismatch](const Event& event, EventTap& tap, const Context& context,
                                 const Cells& cells) -> std::optional<Event> {
        if (isSameSyntheticEvent(event, context->event)) {
            // The action runs before this event is passed on, so the next post is already under
            // way when the callback returns.
            onMatch(tap, context, cells);
            Event marked = event;
            marked.setIntegerField(EventField::eventTargetUnixProcessID, context->pid);
            return marked;
        }
        // An empty mismatch action is allowed, as EventTap 3 has none. The mismatched event itself
        // goes on unmarked either way.
        if (userData(event) == userData(context->event) && onMismatch) onMismatch(event, context, cells);
        return event;
    };
}

// Once the last post is used up the tap is done and the exit marker follows; before that the entry marker
// starts the next post.
void postNextMarker(EventSystem& events, const EventContinuationContext& context, EventContinuationCells& cells,
                    const EventTap& tap) {
    // With a count of 2, the first echo finds one post left and sends the entry marker again; the
    // second finds none left and sends the exit marker.
    if (cells.remainingPosts() <= 0) {
        // Finishing comes before the post, so a late echo that arrives after the exit marker is
        // sent no longer matches and cannot start another round.
        cells.finish(tap);
        post(events, context.exitEvent, context.firstLocation);
    } else {
        post(events, context.entryEvent, context.firstLocation);
    }
}

}  // namespace

bool MoveEngine::isStrayEcho(const Event& event, const EventContinuationContext& context) {
    return userData(event) == userData(context.event) && !isSameSyntheticEvent(event, context.event);
}

// The first context supplies the process, the two locations and a name for the log. The callbacks
// take everything else from the cycle in the slot, so a later cycle may use these taps only if it
// fits the same process and locations. The list order matters too: the taps are enabled in that
// order before the entry marker is sent.
EventContinuationTaps MoveEngine::makeEventContinuationTaps(EventContinuationKind kind,
                                                            const EventContinuationContext& first,
                                                            std::vector<EventType> eventTypes) const {
    // The callbacks keep this by reference, so the event system has to outlive the taps.
    EventSystem& events = platform_.events();
    EventContinuationTaps made{.kind = kind, .pid = first.pid, .eventTypes = std::move(eventTypes)};
    // The callbacks share this slot with the returned object, which is how a cycle claimed there
    // becomes visible to them.
    const Slot slot = made.slot;
    const EventTapLocation& firstLocation = first.firstLocation;
    const EventTapLocation& secondLocation = first.secondLocation;
    std::vector<std::shared_ptr<EventTap>>& taps = made.taps;

    const auto discardStray = defaults_.value("discardStrayMoveEvents");
    const bool* discard = discardStray ? discardStray->getIf<bool>() : nullptr;
    // Discarding is the default: a missing setting or one that is not a boolean keeps it on, and a
    // stored false turns it off.
    if (!discard || *discard) {
        auto strayDiscard = std::make_shared<EventTap>(
            events, "Stray move event discard", made.eventTypes, secondLocation, EventTapPlacement::headInsert,
            EventTapOptions::defaultTap,
            forCurrentCycle(slot, [log = log_](const Event& event, EventTap&, const Context& context,
                                               const Cells&) -> std::optional<Event> {
                // This is the same test that leads to EventTap 2's mismatch action. This tap sits
                // at the head of that location and EventTap 2 at its tail, so a stray dropped here
                // never reaches the window check.
                if (!isStrayEcho(event, *context)) return event;
                log.debug("Discarding stray echo of " + context->item.logDescription() + " move event at " +
                          describe(event.location()));
                return std::nullopt;
            }));
        if (strayDiscard->hasValidPort()) {
            taps.push_back(std::move(strayDiscard));
        } else {
            log_.error("Failed to create stray move event discard tap for " + first.item.logDescription() +
                       "; continuing without stray echo protection for this operation");
        }
    }

    taps.push_back(std::make_shared<EventTap>(
        events, "EventTap 1", std::vector<EventType>{EventType::null}, firstLocation, EventTapPlacement::headInsert,
        EventTapOptions::defaultTap,
        forCurrentCycle(slot, [&events](const Event& event, EventTap& tap, const Context& context,
                                        const Cells& cells) -> std::optional<Event> {
            if (userData(event) == userData(context->entryEvent)) {
                // Counted before the post, so that the tap which sees the echo already finds the
                // lowered number of remaining posts.
                cells->countPost();
                post(events, context->event, context->secondLocation);
                return std::nullopt;
            }
            if (userData(event) == userData(context->exitEvent)) {
                cells->finish(tap);
                // The normal end of a cycle. Both markers are swallowed here, so neither travels
                // on to the target process.
                cells->resumeOnce();
                return std::nullopt;
            }
            return event;
        })));

    // A move still has to pass the first location, so its next marker is left to EventTap 3. Any
    // other kind ends its round here and sends the marker itself.
    const MatchAction atSession =
        kind == EventContinuationKind::move
            ? MatchAction([&events](EventTap& tap, const Context& context, const Cells& cells) {
                  // With posts left, this tap must stay active to recognise the next echo.
                  if (cells->remainingPosts() <= 0) cells->finish(tap);
                  post(events, context->event, context->firstLocation);
              })
            : MatchAction([&events](EventTap& tap, const Context& context, const Cells& cells) {
                  postNextMarker(events, *context, *cells, tap);
              });
    const MismatchAction checkWindow = [log = log_, &defaults = defaults_](const Event& event, const Context& context,
                                                                          const Cells& cells) {
        checkEventWindow(log, defaults, event, *context, *cells);
    };
    taps.push_back(std::make_shared<EventTap>(events, "EventTap 2", made.eventTypes, secondLocation,
                                              EventTapPlacement::tailAppend, EventTapOptions::listenOnly,
                                              forCurrentCycle(slot, echoMatcher(atSession, checkWindow))));

    if (kind == EventContinuationKind::move) {
        taps.push_back(std::make_shared<EventTap>(
            events, "EventTap 3", made.eventTypes, firstLocation, EventTapPlacement::headInsert,
            EventTapOptions::listenOnly,
            forCurrentCycle(slot, echoMatcher(
                                      [&events](EventTap& tap, const Context& context, const Cells& cells) {
                                          postNextMarker(events, *context, *cells, tap);
                                      },
                                      nullptr))));
    }
    return made;
}

void MoveEngine::checkEventWindow(const DiagLog& log, const UserDefaults& defaults, const Event& event,
                                  const EventContinuationContext& context, EventContinuationCells& cells) {
    const auto got = event.integerField(EventField::windowUnderMousePointer);
    const auto expected = context.event.integerField(EventField::windowUnderMousePointer);
    log.warning("Event for " + context.item.logDescription() + " came back on the wrong window (got " +
                std::to_string(got) + ", expected " + std::to_string(expected) + ") at " + describe(event.location()));
    // Without the setting a mismatch is merely logged and the cycle goes on waiting for the right
    // echo. With it, the waiter is resumed at once with an error.
    if (defaults.boolValue("failFastOnEventWindowMismatch").value_or(false)) {
        cells.resumeOnce(std::make_exception_ptr(EventError(EventError::Kind::eventWindowMismatch, context.item)));
    }
}

}  // namespace vell
