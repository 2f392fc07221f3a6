/*
 * Runs a recording as a small state machine around one hotkey. Starting disables the hotkey and
 * starts a key monitor, whose presses go to handleKeyDown(); that either keeps recording or stores
 * a combination and stops, which enables the hotkey again. Titles and trailing actions are worked
 * out from the current state at each call and not stored, and changed_ tells the control when to
 * read them again.
 */
#include "Vell/UI/Kit/HotkeyRecorderModel.h"

#include "Platform/AppKit/SystemSound.h"
#include "Platform/Concurrency/MainActor.h"
#include "Vell/Input/Modifiers.h"

namespace vell {

// The observer uses changed_, which is declared before combinationChanges_ and so is built before
// it and destroyed after it.
HotkeyRecorderModel::HotkeyRecorderModel(std::shared_ptr<Hotkey> hotkey, EventSystem& events, Keyboard& keyboard,
                                         SystemSound& sound)
    : hotkey_(std::move(hotkey)), events_(events), keyboard_(keyboard), sound_(sound),
      combinationChanges_(hotkey_->observableKeyCombination().observe(
          [this](const std::optional<KeyCombination>&) { changed_.send({}); })) {}

HotkeyRecorderModel::~HotkeyRecorderModel() { stopRecording(); }

// Made at the first recording and reused by later ones. The empty result is what swallows the key
// press.
EventMonitor& HotkeyRecorderModel::monitor() {
    if (!monitor_) {
        monitor_ = EventMonitor::local(events_, eventMaskBit(EventType::keyDown), [this](const Event& event) {
            handleKeyDown(event);
            return std::optional<Event>();
        });
    }
    return *monitor_;
}

void HotkeyRecorderModel::startRecording() {
    requireMainActor();
    if (isRecording_) return;
    hotkey_->disable();
    monitor().start();
    isRecording_ = true;
    changed_.send({});
}

// The hotkey is enabled before the flag falls, so that isUnregistered() does not see the hotkey
// without its listener between the two. A key press can lead here from the monitor's own handler,
// so the monitor is stopped but not destroyed.
void HotkeyRecorderModel::stopRecording() {
    requireMainActor();
    if (!isRecording_) return;
    monitor().stop();
    hotkey_->enable();
    isRecording_ = false;
    changed_.send({});
}

void HotkeyRecorderModel::toggleRecording() {
    requireMainActor();
    if (isRecording_) {
        stopRecording();
    } else {
        startRecording();
    }
}

void HotkeyRecorderModel::runTrailingAction() {
    requireMainActor();
    switch (trailingSegment().action) {
        case TrailingAction::cancel: stopRecording(); break;
        // No change is sent here, as the combination's observer does it.
        case TrailingAction::clear: hotkey_->setKeyCombination(std::nullopt); break;
        case TrailingAction::record: startRecording(); break;
    }
}


void HotkeyRecorderModel::dismissSystemReservedError() {
    requireMainActor();
    setPresentingSystemReservedError(false);
}

void HotkeyRecorderModel::setPresentingSystemReservedError(bool isPresenting) {
    if (isPresenting == isPresentingSystemReservedError_) return;
    isPresentingSystemReservedError_ = isPresenting;
    changed_.send({});
}

// Caps Lock, Function and the other flags never count as modifiers, so a key held with them alone is a plain key.
void HotkeyRecorderModel::handleKeyDown(const Event& event) {
    requireMainActor();
    const auto key = event.integerField(EventField::keyboardEventKeycode);
    const Modifiers modifiers = Modifiers::fromNSEventFlags(event.flags());
    if (modifiers == Modifiers{}) {
        // Escape stops only without modifiers; Control and Escape together are judged below as a
        // combination.
        if (key == kEscapeKey) {
            stopRecording();
        } else {
            sound_.beep();
        }
        return;
    }
    // An exact match, so Shift with Command passes on.
    if (modifiers == Modifiers::shift) {
        sound_.beep();
        return;
    }
    const KeyCombination combination{KeyCode{key}, modifiers};
    if (combination.isReservedBySystem(keyboard_)) {
        setPresentingSystemReservedError(true);
        return;
    }
    // Stored before stopping, so that enable() finds the new combination.
    hotkey_->setKeyCombination(combination);
    stopRecording();
}

// While recording the listener is missing on purpose, so that does not count.
bool HotkeyRecorderModel::isUnregistered() const {
    return !isRecording_ && hotkey_->keyCombination() && !hotkey_->listener();
}

HotkeyRecorderModel::LeadingTitle HotkeyRecorderModel::leadingTitle() const {
    requireMainActor();
    if (isRecording_) return {"Type Hotkey", true};
    if (const auto combination = hotkey_->keyCombination()) return {combination->stringValue(keyboard_), false};
    return {"Record Hotkey", true};
}

// Tests the state in the same order as leadingTitle(), so that both segments agree.
HotkeyRecorderModel::TrailingSegment HotkeyRecorderModel::trailingSegment() const {
    requireMainActor();
    if (isRecording_) return {"escape", "Cancel", 6, TrailingAction::cancel};
    if (hotkey_->keyCombination()) return {"xmark", "Clear", 7.5, TrailingAction::clear};
    return {"record.circle", "Record", 5.5, TrailingAction::record};
}

}  // namespace vell
