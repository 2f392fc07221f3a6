#pragma once

#include "Platform/Concurrency/Sleep.h"
#include "Vell/Automation/MenuBarItemTriggersManager.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vell::test {

// The application as the triggers manager sees it: present items the test sets, moves that answer a scripted
// result after a scripted delay (in virtual time), and the notifications asked for.
class TriggerMoveHostDouble final : public TriggerMoveHost {
public:
    struct ScriptedMove {
        TriggerMoveResult result = TriggerMoveResult::moved;
        Duration delay = Duration::zero();
    };

    std::vector<PresentItem> items;
    std::map<std::string, ScriptedMove> moves;
    // Runs as an item's move has taken its time, before it answers.
    std::function<void(const std::string& identifier)> whileMoving;
    // "begin <identifier>" and "end <identifier>", in the order they happen.
    std::vector<std::string> moveEvents;
    std::vector<MoveOptions> optionsSeen;
    std::vector<UserNotificationRequest> posted;
    int authorizationRequests = 0;

    // Items by short names: "a" is "com.x:a", "a:1" its instance 1; both have the base "com.x:a".
    void setItems(const std::vector<std::string>& names) {
        items.clear();
        for (const std::string& name : names) {
            items.push_back({"com.x:" + name, "com.x:" + name.substr(0, name.find(':'))});
        }
    }

    std::vector<PresentItem> presentItems() const override { return items; }

    Task<TriggerMoveResult> moveItemForTrigger(std::string identifier, MenuBarSectionName,
                                               MoveOptions options) override {
        moveEvents.push_back("begin " + identifier);
        optionsSeen.push_back(options);
        const ScriptedMove move = moves[identifier];
        co_await sleep(move.delay);
        if (whileMoving) whileMoving(identifier);
        moveEvents.push_back("end " + identifier);
        co_return move.result;
    }

    Task<void> requestNotificationAuthorization() override {
        ++authorizationRequests;
        co_return;
    }

    void addNotification(const UserNotificationRequest& request) override { posted.push_back(request); }
};

}  // namespace vell::test
