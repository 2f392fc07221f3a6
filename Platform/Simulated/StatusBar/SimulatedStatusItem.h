/*
 * Declares a status item whose properties are read and written through a link, by item number. The
 * number, the window and the menu are held here, while the callbacks sit in a map shared with the
 * status bar. The link is held by reference and must outlive the item.
 */
#pragma once

#include "Platform/Simulated/StatusBar/SimulatedStatusBar.h"

namespace vell {

// One item of the simulated status bar.
class SimulatedStatusItem final : public StatusItem {
public:
    SimulatedStatusItem(sim::Link& link, std::uint64_t item, WindowID window, std::shared_ptr<SimulatedStatusBar::Actions> actions);
    ~SimulatedStatusItem() override;
    // A copy would erase the shared entry when destroyed and take the callbacks from the item
    // still in use.
    SimulatedStatusItem(const SimulatedStatusItem&) = delete;
    SimulatedStatusItem& operator=(const SimulatedStatusItem&) = delete;

    double length() override;
    void setLength(double length) override;
    std::string autosaveName() override;
    void setAutosaveName(const std::string& name) override;
    bool isVisible() override;
    void setVisible(bool visible) override;
    void setVisibilityChangeHandler(std::function<void()> handler) override;
    StatusItemButton button() override;
    void setButton(const StatusItemButton& button) override;
    bool isWidthConstraintActive() override;
    void setWidthConstraintActive(bool active) override;
    void setContentWidth(double width) override;
    WindowID windowNumber() override { return window_; }
    bool isWindowVisibleOnScreen() override;
    std::optional<Rect> windowFrame() override;
    void setAction(std::function<void(const Event&)> action) override;
    void sendActionOn(EventMask mask) override;
    std::shared_ptr<Menu> menu() override { return menu_; }
    void setMenu(std::shared_ptr<Menu> menu) override { menu_ = std::move(menu); }
    void performClick() override;

    std::uint64_t identifier() const { return item_; }

private:
    // The item as the simulator has it; null once it is gone.
    nlohmann::json state();
    // The arguments must be a JSON object, since the item's number is added under a key.
    void change(std::string_view method, nlohmann::json args);

    sim::Link& link_;
    std::uint64_t item_;
    WindowID window_;
    // This item's entry is keyed by item_.
    std::shared_ptr<SimulatedStatusBar::Actions> actions_;
    // Not sent to the simulator.
    std::shared_ptr<Menu> menu_;
};

}  // namespace vell
