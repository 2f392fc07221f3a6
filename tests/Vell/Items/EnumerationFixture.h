#pragma once

#include "Shared/Messages/PellisRequest.h"
#include "Shared/Messages/PellisResponse.h"
#include "Vell/Items/MenuBarItem+EnumerationSnapshot.h"
#include "tests/Support/PrivateRuntimeDirectory.h"
#include "tests/Support/RunLoopWait.h"
#include "tests/Support/SystemLogRecorder.h"
#include "tests/Vell/Items/ItemModelFixture.h"
#include "tests/Vell/Items/Support/FakeService.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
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
        return finish(MenuBarItem::getMenuBarItems(display, MenuBarWindowListOption::activeSpace, resolveSourcePID));
    }

    // The owner the service gives a window from now on; absent: it finds none.
    void answer(WindowID window, std::optional<ProcessID> source) {
        std::lock_guard lock(mutex_);
        answers_[window] = source;
    }
    // Every status item's window answered with the application it belongs to.
    void answerEveryItem() {
        for (const auto& item : world.statusItems()) answer(item.window, item.hostedFor.value_or(item.owner));
    }
    // Instead of answering, the service replies with this message.
    void replyInstead(XPCMessage reply) {
        std::lock_guard lock(mutex_);
        replacement_ = std::move(reply);
    }

    // The window identifiers of each sourcePIDs request, in order.
    std::vector<std::vector<WindowID>> sourcePIDRequests() const {
        std::vector<std::vector<WindowID>> requests;
        for (const auto& message : pellis.requests()) {
            const auto request = Pellis::Request::decode(message);
            if (const auto* batch = std::get_if<Pellis::Request::SourcePIDs>(&request.payload)) {
                auto& ids = requests.emplace_back();
                for (const auto& window : batch->windows) ids.push_back(window.windowID);
            }
        }
        return requests;
    }

    std::vector<std::string> logged() const { return systemLog.messages("MenuBarItem"); }

    SystemLogRecorder systemLog;
    PrivateRuntimeDirectory runtime;

private:
    std::optional<XPCMessage> respond(const XPCMessage& message) {
        const auto request = Pellis::Request::decode(message);
        std::lock_guard lock(mutex_);
        if (replacement_) return replacement_;
        if (std::holds_alternative<Pellis::Request::ConfigureLogging>(request.payload))
            return Pellis::Response::configureLogging().encoded();
        if (std::holds_alternative<Pellis::Request::Start>(request.payload)) return Pellis::Response::start().encoded();
        std::vector<std::optional<ProcessID>> pids;
        for (const auto& window : std::get<Pellis::Request::SourcePIDs>(request.payload).windows) {
            const auto found = answers_.find(window.windowID);
            pids.push_back(found == answers_.end() ? std::nullopt : found->second);
        }
        return Pellis::Response::sourcePIDs(std::move(pids)).encoded();
    }

    mutable std::mutex mutex_;
    std::map<WindowID, std::optional<ProcessID>> answers_;
    std::optional<XPCMessage> replacement_;

protected:
    FakeService pellis{"com.dravik.Vell.Pellis", [this](const XPCMessage& message) { return respond(message); }};
};

}  // namespace vell::test
