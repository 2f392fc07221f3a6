#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace vell {

// What a control's action sets off that replaces, hides or destroys the view holding the control (a switch that
// changes the window's layout, a row's delete, a sheet's answer, a step's last button) waits for the next turn of
// the main loop, once the control has finished its own handling of the person's click, toggle or key: Qt's
// controls go on working on themselves after they have told of the change (a check box updates what accessibility
// reads of it after its toggle), and one taken away inside its own handling is touched after it has gone. A view
// the change takes away still goes by deleteLater: the turn may come inside a loop that the control's handling
// runs and outlives (a modal alert's), and Qt deletes it only once control has come back past that handling.

// Runs `change` on the next turn of the main loop, unless `context` has gone by then. Main thread only.
void afterControlHandling(QObject& context, std::function<void()> change);

// A view's update asked for any number of times within one turn and run once, on the next, as afterControlHandling
// runs a change; nothing runs once the view, or this, has gone. Main thread only.
class ViewUpdateAfterHandling {
public:
    ViewUpdateAfterHandling(QObject& view, std::function<void()> update);

    void request();

private:
    struct State {
        std::function<void()> update;
        bool isRequested = false;
    };

    QObject& view_;
    const std::shared_ptr<State> state_;
};

}  // namespace vell
