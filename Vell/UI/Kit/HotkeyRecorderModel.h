#pragma once

#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/Concurrency/Subscription.h"
#include "Platform/Events/Event.h"
#include "Vell/Input/EventMonitor.h"
#include "Vell/Input/Hotkey.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace vell {

class EventSystem;
class Keyboard;
class SystemSound;

// What a hotkey recorder shows and how the person's keys set the combination of one global hotkey. Recording
// takes the hotkey's registration away (so the old combination does not fire while the person types) and
// watches every key press of the application, swallowing each one: Escape alone stops, any other key without
// Control, Option or Command beeps (Shift alone beeps too), a combination the system itself uses raises the
// reserved alert and recording goes on, and any other combination becomes the hotkey's, which registers and
// saves it, and recording stops. Stopping registers the hotkey's combination again, and so does the model's end
// while it records, so that a window closed mid-recording leaves the hotkey working. Main thread only.
class HotkeyRecorderModel {
public:
    // What the trailing segment does in the current state.
    enum class TrailingAction { cancel, clear, record };
    struct TrailingSegment {
        const char* symbol;
        const char* accessibilityLabel;
        double padding;
        TrailingAction action;
    };
    // The leading segment's title: an English text to look up, or the combination's display text as it is.
    struct LeadingTitle {
        std::string text;
        bool isLocalized;
    };

    static constexpr std::uint16_t kEscapeKey = 53;

    HotkeyRecorderModel(std::shared_ptr<Hotkey> hotkey, EventSystem& events, Keyboard& keyboard, SystemSound& sound);
    ~HotkeyRecorderModel();
    HotkeyRecorderModel(const HotkeyRecorderModel&) = delete;
    HotkeyRecorderModel& operator=(const HotkeyRecorderModel&) = delete;

    Hotkey& hotkey() const { return *hotkey_; }
    bool isRecording() const { return isRecording_; }
    bool isPresentingSystemReservedError() const { return isPresentingSystemReservedError_; }
    // The reserved alert closed.
    void dismissSystemReservedError();

    void startRecording();
    void stopRecording();
    // The leading segment: stops while recording, else starts.
    void toggleRecording();
    void runTrailingAction();
    // One key press that reached the application while recording.
    void handleKeyDown(const Event& event);

    // A combination the hotkey holds shows, with Clear, whether or not it is registered: one the system refused
    // stays stored, to be tried again at the next launch, and the person can still see and remove it.
    LeadingTitle leadingTitle() const;
    TrailingSegment trailingSegment() const;
    // The hotkey holds a combination that is not registered, so pressing it does nothing.
    bool isUnregistered() const;

    // After every change of what the control shows, the hotkey's combination changed from elsewhere included. A
    // hotkey tells of a new combination before it registers it, so what shows is read after the change is done.
    Publisher<std::monostate> changes() const { return changed_.publisher(); }

private:
    void setPresentingSystemReservedError(bool isPresenting);
    EventMonitor& monitor();

    const std::shared_ptr<Hotkey> hotkey_;
    EventSystem& events_;
    Keyboard& keyboard_;
    SystemSound& sound_;
    bool isRecording_ = false;
    bool isPresentingSystemReservedError_ = false;
    PassthroughSubject<std::monostate> changed_;
    Subscription combinationChanges_;
    // Gone first, so that no key reaches a model on its way out.
    std::optional<EventMonitor> monitor_;
};

}  // namespace vell
