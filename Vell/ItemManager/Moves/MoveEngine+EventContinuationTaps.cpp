#include "Vell/ItemManager/Moves/MoveEngine.h"

#include "Platform/Platform.h"
#include "Vell/Foundation/RectDescription.h"
#include "Vell/Input/EventTap.h"
#include "Vell/ItemManager/EventError.h"
#include "Vell/ItemManager/Moves/EventPosting.h"

#include <string>

namespace vell {

namespace {

using Context = std::shared_ptr<const EventContinuationContext>;
using Cells = std::shared_ptr<EventContinuationCells>;

std::int64_t userData(const Event& event) { return event.integerField(EventField::eventSourceUserData); }

// The matcher of "EventTap 2" and "EventTap 3": the event itself gets the match action and goes on marked for the
// target process; another echo of it (same user data, other windows) gets the mismatch action, if any.
EventTap::Callback echoMatcher(Context context, std::function<void(EventTap&)> onMatch,
                               std::function<void(const Event&)> onMismatch) {
    return [context, onMatch, onMismatch](const Event& event, EventTap& tap) -> std::optional<Event> {
        if (isSameSyntheticEvent(event, context->event)) {
            onMatch(tap);
            Event marked = event;
            marked.setIntegerField(EventField::eventTargetUnixProcessID, context->pid);
            return marked;
        }
        if (userData(event) == userData(context->event) && onMismatch) onMismatch(event);
        return event;
    };
}

// Once the last post is used up the tap is done and the exit marker follows; before that the entry marker
// starts the next post.
void postNextMarker(EventSystem& events, const EventContinuationContext& context, const EventContinuationCells& cells,
                    EventTap& tap) {
    if (cells.remainingPosts() <= 0) {
        tap.stop();
        post(events, context.exitEvent, context.firstLocation);
    } else {
        post(events, context.entryEvent, context.firstLocation);
    }
}

}  // namespace

bool MoveEngine::isStrayEcho(const Event& event, const EventContinuationContext& context) {
    return userData(event) == userData(context.event) && !isSameSyntheticEvent(event, context.event);
}

std::vector<std::shared_ptr<EventTap>> MoveEngine::makeEventContinuationTaps(EventContinuationKind kind,
                                                                                     Context context,
                                                                                     Cells cells) const {
    const std::vector<EventType> eventType = {context->event.type()};
    EventSystem& events = platform_.events();
    std::vector<std::shared_ptr<EventTap>> taps;

    const auto discardStray = defaults_.value("discardStrayMoveEvents");
    const bool* discard = discardStray ? discardStray->getIf<bool>() : nullptr;
    if (!discard || *discard) {
        auto strayDiscard = std::make_shared<EventTap>(
            events, "Stray move event discard", eventType, context->secondLocation, EventTapPlacement::headInsert,
            EventTapOptions::defaultTap, [context, log = log_](const Event& event, EventTap&) -> std::optional<Event> {
                if (!isStrayEcho(event, *context)) return event;
                log.debug("Discarding stray echo of " + context->item.logDescription() + " move event at " +
                          describe(event.location()));
                return std::nullopt;
            });
        if (strayDiscard->hasValidPort()) {
            taps.push_back(std::move(strayDiscard));
        } else {
            log_.error("Failed to create stray move event discard tap for " + context->item.logDescription() +
                       "; continuing without stray echo protection for this operation");
        }
    }

    taps.push_back(std::make_shared<EventTap>(
        events, "EventTap 1", std::vector<EventType>{EventType::null}, context->firstLocation,
        EventTapPlacement::headInsert, EventTapOptions::defaultTap,
        [&events, context, cells](const Event& event, EventTap& tap) -> std::optional<Event> {
            if (userData(event) == userData(context->entryEvent)) {
                cells->countPost();
                post(events, context->event, context->secondLocation);
                return std::nullopt;
            }
            if (userData(event) == userData(context->exitEvent)) {
                tap.stop();
                cells->resumeOnce();
                return std::nullopt;
            }
            return event;
        }));

    const auto atSession = kind == EventContinuationKind::move
        ? std::function<void(EventTap&)>([&events, context, cells](EventTap& tap) {
              if (cells->remainingPosts() <= 0) tap.stop();
              post(events, context->event, context->firstLocation);
          })
        : std::function<void(EventTap&)>(
              [&events, context, cells](EventTap& tap) { postNextMarker(events, *context, *cells, tap); });
    auto checkWindow = [context, cells, log = log_, &defaults = defaults_](const Event& event) {
        checkEventWindow(log, defaults, event, *context, *cells);
    };
    taps.push_back(std::make_shared<EventTap>(events, "EventTap 2", eventType, context->secondLocation,
                                              EventTapPlacement::tailAppend, EventTapOptions::listenOnly,
                                              echoMatcher(context, atSession, checkWindow)));

    if (kind == EventContinuationKind::move) {
        taps.push_back(std::make_shared<EventTap>(
            events, "EventTap 3", eventType, context->firstLocation, EventTapPlacement::headInsert,
            EventTapOptions::listenOnly,
            echoMatcher(
                context, [&events, context, cells](EventTap& tap) { postNextMarker(events, *context, *cells, tap); },
                nullptr)));
    }
    return taps;
}

void MoveEngine::checkEventWindow(const DiagLog& log, const UserDefaults& defaults, const Event& event,
                                  const EventContinuationContext& context, EventContinuationCells& cells) {
    const auto got = event.integerField(EventField::windowUnderMousePointer);
    const auto expected = context.event.integerField(EventField::windowUnderMousePointer);
    log.warning("Event for " + context.item.logDescription() + " came back on the wrong window (got " +
                std::to_string(got) + ", expected " + std::to_string(expected) + ") at " + describe(event.location()));
    if (defaults.boolValue("failFastOnEventWindowMismatch").value_or(false)) {
        cells.resumeOnce(std::make_exception_ptr(EventError(EventError::Kind::eventWindowMismatch, context.item)));
    }
}

}  // namespace vell
