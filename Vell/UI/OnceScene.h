#pragma once

#include <functional>

namespace vell {

// A scene whose action runs exactly once, at the scene's first set-up: a later set-up, as when the scene's owner
// builds it again, runs nothing. Main thread only.
//
//     OnceScene scene = once([] { ... });
//     scene.setUp();  // runs the action
//     scene.setUp();  // does nothing
class OnceScene {
public:
    void setUp();

private:
    friend OnceScene once(std::function<void()> perform);
    explicit OnceScene(std::function<void()> action) : action_(std::move(action)) {}

    // Empty once it has run.
    std::function<void()> action_;
};

// The scene that runs `perform` when it is first set up.
OnceScene once(std::function<void()> perform);

}  // namespace vell
