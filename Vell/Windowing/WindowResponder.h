#pragma once

#include "Platform/AppKit/Responder.h"

class QWidget;

namespace vell {

// A window as the first responder to the actions of the application's menu, as an NSWindow is: it answers
// "performClose:", "performMiniaturize:" and "performZoom:" when it has the command's button (WindowCommands.h),
// carrying the command out, and no other action. The window must outlive it. Main thread only.
class WindowResponder final : public Responder {
public:
    explicit WindowResponder(QWidget& window) : window_(window) {}

    bool tryToPerform(std::string_view action, const MenuItem& sender) override;

private:
    QWidget& window_;
};

}  // namespace vell
