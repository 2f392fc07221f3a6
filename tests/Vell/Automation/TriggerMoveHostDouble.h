#pragma once

#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/Concurrency/Sleep.h"
#include "Vell/Automation/MenuBarItemTriggersManager.h"

#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <variant>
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

    // The sections the items stand in, by identifier; an item without an entry stands in none.
    std::map<std::string, MenuBarSectionName> sections;
    bool alwaysHiddenEnabled = false;
    bool alwaysHiddenHasWindow = true;
    // Every set handed on, in order.
    std::vector<std::set<std::string>> controlledSets;
    PassthroughSubject<std::monostate> cacheChanges;
    PassthroughSubject<bool> alwaysHiddenChanges;

    // The pictures captures answer with, after `captureDelay`; an item without one is not captured.
    std::map<std::string, ImageRef> images;
    Duration captureDelay = Duration::zero();
    std::vector<std::set<std::string>> captureRequests;
    std::unordered_set<std::string> attentionWatched;
    int attentionWrites = 0;
    std::set<std::string> seekingAttention;

    std::vector<PresentItem> presentItems() const override { return items; }
    Task<std::unordered_map<std::string, ImageRef>> captureImagesByIdentifier(
        std::unordered_set<std::string> identifiers) override {
        captureRequests.emplace_back(identifiers.begin(), identifiers.end());
        co_await sleep(captureDelay);
        std::unordered_map<std::string, ImageRef> captured;
        for (const std::string& identifier : identifiers) {
            if (const auto image = images.find(identifier); image != images.end()) captured[identifier] = image->second;
        }
        co_return captured;
    }
    std::unordered_set<std::string> attentionDetectionItemIdentifiers() const override { return attentionWatched; }
    void setAttentionDetectionItemIdentifiers(std::unordered_set<std::string> identifiers) override {
        attentionWatched = std::move(identifiers);
        ++attentionWrites;
    }
    std::set<std::string> identifiersSeekingAttention() const override { return seekingAttention; }
    std::vector<std::string> sectionItemIdentifiers(MenuBarSectionName section) const override {
        std::vector<std::string> identifiers;
        for (const PresentItem& item : items) {
            const auto standing = sections.find(item.identifier);
            if (standing != sections.end() && standing->second == section) identifiers.push_back(item.identifier);
        }
        return identifiers;
    }
    Subscription observeItemCache(std::function<void()> observer) const override {
        return cacheChanges.publisher().sink([observer = std::move(observer)](std::monostate) { observer(); });
    }
    bool isAlwaysHiddenSectionEnabled() const override { return alwaysHiddenEnabled; }
    Subscription observeAlwaysHiddenSectionSetting(std::function<void(bool)> observer) const override {
        return alwaysHiddenChanges.publisher().sink(std::move(observer));
    }
    bool alwaysHiddenControlItemHasWindow() const override { return alwaysHiddenHasWindow; }
    void updateTriggerControlledItems(const std::set<std::string>& identifiers) override {
        controlledSets.push_back(identifiers);
    }
    // As the item cache changes: its items replaced, then the observers told.
    void changeItems(const std::vector<std::string>& names) {
        setItems(names);
        cacheChanges.send({});
    }
    void setAlwaysHidden(bool enabled) {
        alwaysHiddenEnabled = enabled;
        alwaysHiddenChanges.send(enabled);
    }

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
