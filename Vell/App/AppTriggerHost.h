#pragma once

#include "Vell/Automation/TriggerMoveHost.h"

namespace vell {

class AppState;

// The running application as the triggers manager sees it: the item manager's cache and trigger moves, the
// always-hidden setting and its control item, the image cache's captures and attention watch, and the user
// notifications. Lives inside the application state
// and is handed out sharing its life, so a host held across a move keeps the state alive. Main thread only.
class AppTriggerHost final : public TriggerMoveHost {
public:
    explicit AppTriggerHost(AppState& appState) : appState_(appState) {}

    std::vector<PresentItem> presentItems() const override;
    std::vector<std::string> sectionItemIdentifiers(MenuBarSectionName section) const override;
    Subscription observeItemCache(std::function<void()> observer) const override;
    bool isAlwaysHiddenSectionEnabled() const override;
    Subscription observeAlwaysHiddenSectionSetting(std::function<void(bool)> observer) const override;
    bool alwaysHiddenControlItemHasWindow() const override;
    void updateTriggerControlledItems(const std::set<std::string>& identifiers) override;
    Task<std::unordered_map<std::string, ImageRef>> captureImagesByIdentifier(
        std::unordered_set<std::string> identifiers) override;
    std::unordered_set<std::string> attentionDetectionItemIdentifiers() const override;
    void setAttentionDetectionItemIdentifiers(std::unordered_set<std::string> identifiers) override;
    std::set<std::string> identifiersSeekingAttention() const override;
    Task<TriggerMoveResult> moveItemForTrigger(std::string identifier, MenuBarSectionName section,
                                               MoveOptions options) override;
    Task<void> requestNotificationAuthorization() override;
    void addNotification(const UserNotificationRequest& request) override;

private:
    AppState& appState_;
};

}  // namespace vell
