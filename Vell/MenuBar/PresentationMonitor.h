#pragma once

#include <memory>

namespace vell {

class AppState;

// Tells whether the screen is being presented or shared. This form does not watch for it yet: it only holds
// the application state it is started with. Main thread only.
class PresentationMonitor {
public:
    void start(const std::shared_ptr<AppState>& appState) { appState_ = appState; }
    bool isStarted() const { return !appState_.expired(); }

private:
    std::weak_ptr<AppState> appState_;
};

}  // namespace vell
