/*
 * Wraps a status bar and its items so that a test can count reads and writes and delay the moment
 * an item has a window. WatchedStatusBar lets the real bar make each item, wraps it and notes the
 * wrapper in `made`; the wrapper counts a call where it has a counter for it and passes it on to
 * the item it owns. For removal the bar unwraps the item again, since the real bar knows only its
 * own.
 */
#pragma once

#include "Platform/StatusBar/StatusBar.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vell::test {

// A status item of the platform's own whose button window the test can hold back, and that counts the reads of
// its state and each kind of write.
class WatchedStatusItem final : public StatusItem {
public:
    WatchedStatusItem(std::unique_ptr<StatusItem> item, int windowlessLooks)
        : item_(std::move(item)), windowlessLooks_(windowlessLooks) {}

    StatusItem& inner() { return *item_; }
    // Reads of what the bar holds of the item: its length, visibility, button, width constraint and frame.
    int reads = 0;
    // Writes are counted by call, not by change: setting the same length twice adds two.
    int lengthsSet = 0;
    int buttonsSet = 0;
    int visibilitiesSet = 0;
    int widthConstraintsSet = 0;
    int contentWidthsSet = 0;

    double length() override {
        ++reads;
        return item_->length();
    }
    void setLength(double length) override {
        ++lengthsSet;
        item_->setLength(length);
    }
    // Reads of the autosave name are not counted, nor are those of the menu, the window number and
    // whether the window is visible on screen.
    std::string autosaveName() override { return item_->autosaveName(); }
    void setAutosaveName(const std::string& name) override { item_->setAutosaveName(name); }
    bool isVisible() override {
        ++reads;
        return item_->isVisible();
    }
    void setVisible(bool visible) override {
        ++visibilitiesSet;
        item_->setVisible(visible);
    }
    void setVisibilityChangeHandler(std::function<void()> handler) override {
        item_->setVisibilityChangeHandler(std::move(handler));
    }
    StatusItemButton button() override {
        ++reads;
        return item_->button();
    }
    void setButton(const StatusItemButton& button) override {
        ++buttonsSet;
        item_->setButton(button);
    }
    bool isWidthConstraintActive() override {
        ++reads;
        return item_->isWidthConstraintActive();
    }
    void setWidthConstraintActive(bool active) override {
        ++widthConstraintsSet;
        item_->setWidthConstraintActive(active);
    }
    void setContentWidth(double width) override {
        ++contentWidthsSet;
        item_->setContentWidth(width);
    }
    // No window for the first looks the test asked for (-1: never), then the real one.
    WindowID windowNumber() override {
        // The answer 0 stands for no window. With 2 looks asked for, the first two calls answer 0
        // and the third reaches the real item; a negative count is left as it is, so it never runs
        // out.
        if (windowlessLooks_ < 0) return 0;
        if (windowlessLooks_ > 0) {
            --windowlessLooks_;
            return 0;
        }
        return item_->windowNumber();
    }
    bool isWindowVisibleOnScreen() override { return item_->isWindowVisibleOnScreen(); }
    std::optional<Rect> windowFrame() override {
        ++reads;
        return item_->windowFrame();
    }
    void setAction(std::function<void(const Event&)> action) override { item_->setAction(std::move(action)); }
    void sendActionOn(EventMask mask) override { item_->sendActionOn(mask); }
    std::shared_ptr<Menu> menu() override { return item_->menu(); }
    void setMenu(std::shared_ptr<Menu> menu) override { item_->setMenu(std::move(menu)); }
    void performClick() override { item_->performClick(); }

private:
    std::unique_ptr<StatusItem> item_;
    int windowlessLooks_;
};

// The platform's status bar, handing out watched items.
class WatchedStatusBar final : public StatusBar {
public:
    explicit WatchedStatusBar(StatusBar& bar) : bar_(bar) {}

    // Copied into an item when it is made: set it before the code under test asks for the item, as
    // a later change does not reach items that exist.
    int windowlessLooks = 0;
    // The callers own the items, and removal does not take them out of this list, so a pointer may
    // be used only while its item lives.
    std::vector<WatchedStatusItem*> made;

    std::unique_ptr<StatusItem> statusItem(double length) override {
        auto item = std::make_unique<WatchedStatusItem>(bar_.statusItem(length), windowlessLooks);
        made.push_back(item.get());
        return item;
    }
    void removeStatusItem(StatusItem& item) override {
        // The cast is unchecked: the item must be one that a watched bar handed out.
        bar_.removeStatusItem(static_cast<WatchedStatusItem&>(item).inner());
    }
    double thickness() override { return bar_.thickness(); }
    Publisher<WindowID> windowOcclusionChanges() override { return bar_.windowOcclusionChanges(); }
    Publisher<StatusBarLayoutChange> layoutChanges() override { return bar_.layoutChanges(); }

private:
    // Not owned; it must outlive this bar.
    StatusBar& bar_;
};

}  // namespace vell::test
