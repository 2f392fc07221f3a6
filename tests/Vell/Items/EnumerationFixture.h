#pragma once

#include "Vell/Items/MenuBarItem+EnumerationSnapshot.h"
#include "tests/Support/RunLoopWait.h"
#include "tests/Support/SystemLogRecorder.h"
#include "tests/Vell/Items/ItemModelFixture.h"
#include "tests/Vell/Items/Support/ItemServiceDouble.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vell::test {

// A simulated Mac with the item model bound to it, and an item service in the test process that answers each
// window with the owner the test gave it (by default the application an item really belongs to, as the real
// service works it out: for an item Control Center hosts, the application it hosts it for).
class EnumerationTest : public ItemModelTest {
protected:
    // Starts `task` on the main loop and waits, without moving time, until it has finished.
    template <class T>
    T finish(Task<T> task) {
        return test::finish(loop, std::move(task));
    }

    MenuBarItem::EnumerationSnapshot enumerate(bool resolveSourcePID = true,
                                               std::optional<DisplayID> display = std::nullopt) {
        return finish(reader.getMenuBarItems(display, MenuBarWindowListOption::activeSpace, resolveSourcePID));
    }

    // The owner the service gives a window from now on; absent: it finds none.
    void answer(WindowID window, std::optional<ProcessID> source) { itemService.answer(window, source); }
    // Every status item's window answered with the application it belongs to.
    void answerEveryItem() {
        for (const auto& item : world.statusItems()) answer(item.window, item.hostedFor.value_or(item.owner));
    }
    // Instead of answering, the service replies with this message.
    void replyInstead(XPCMessage reply) { itemService.replyInstead(std::move(reply)); }
    // The window identifiers of each sourcePIDs request, in order.
    std::vector<std::vector<WindowID>> sourcePIDRequests() const { return itemService.sourcePIDRequests(); }

    std::vector<std::string> logged() const { return systemLog.messages("MenuBarItem"); }

    SystemLogRecorder systemLog;
    ItemServiceDouble itemService;
};

}  // namespace vell::test
