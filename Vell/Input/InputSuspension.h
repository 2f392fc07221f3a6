#pragma once

#include <utility>

namespace vell {

// The application's own handling of the person's clicks and scrolling in the menu bar, as what posts events of its
// own (a move, a click, a layout reset) turns it off around them, so that it never takes them for the person's.
// Suspensions nest: handling resumes once the last has ended.
class InputSuspension {
public:
    virtual void disable() = 0;
    virtual void enable() = 0;

protected:
    ~InputSuspension() = default;
};

// Input suspended for as long as this lives, or until `end`, however the scope ends. Movable, so that a suspension
// begun in one step of a move ends with the step that finishes it.
class InputSuspended {
public:
    explicit InputSuspended(InputSuspension& input) : input_(&input) { input_->disable(); }
    InputSuspended(InputSuspended&& other) noexcept : input_(std::exchange(other.input_, nullptr)) {}
    InputSuspended& operator=(InputSuspended&&) = delete;
    ~InputSuspended() { end(); }

    void end() {
        if (input_) std::exchange(input_, nullptr)->enable();
    }

private:
    InputSuspension* input_;
};

}  // namespace vell
