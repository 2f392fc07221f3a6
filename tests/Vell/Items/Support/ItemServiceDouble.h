#pragma once

#include "Platform/Coding/Json.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Platform/XPC/XPCMessage.h"
#include "tests/Support/PrivateRuntimeDirectory.h"
#include "tests/Vell/Items/Support/FakeService.h"

#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace vell::test {

// The item service played in the test process, in a runtime directory of its own: it takes the logging
// configuration and the start, and answers each window with the owner the test gave it (none for a window it was
// given nothing for).
class ItemServiceDouble {
public:
    ItemServiceDouble();

    // The owner the service gives `window` from now on; absent: it finds none.
    void answer(WindowID window, std::optional<ProcessID> source);
    // Instead of answering, the service replies with this message.
    void replyInstead(XPCMessage reply);
    // The window identifiers of each sourcePIDs request, in order.
    std::vector<std::vector<WindowID>> sourcePIDRequests() const;

    FakeService& service() { return service_; }

private:
    std::optional<XPCMessage> respond(const XPCMessage& message);

    PrivateRuntimeDirectory runtime_;
    mutable std::mutex mutex_;
    std::map<WindowID, std::optional<ProcessID>> answers_;
    std::optional<XPCMessage> replacement_;
    FakeService service_;
};

}  // namespace vell::test
