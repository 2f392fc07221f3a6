#pragma once

#include "Platform/Concurrency/SubscriptionSet.h"
#include "Vell/UI/Kit/ZelSection.h"

class QToolButton;

namespace vell {

class AdvancedSettings;
class AppNavigationState;
class SettingsSwitchRow;

// The layout pane's section without a header holding the "Advanced layout controls" disclosure: closed until the
// person opens it, it holds the switches of the app icons, the automatic arrangement, the overflow and, only
// while the overflow is on, the Zel bar during overflow, each with its description. A request to open it pending
// in the navigation state, when the section first shows and at each change of the request, is cleared and opens
// it; no request leaves it as the person left it. The settings and the navigation state outlive the section.
// Main thread only.
class MenuBarLayoutAdvancedControls final : public ZelSection {
public:
    MenuBarLayoutAdvancedControls(AdvancedSettings& settings, AppNavigationState& navigation,
                                  QWidget* parent = nullptr);

    bool isExpanded() const;
    void setExpanded(bool expanded);
    QToolButton* disclosure() const { return disclosure_; }
    SettingsSwitchRow* overflowBarRow() const { return overflowBar_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void honourRequest();

    AppNavigationState& navigation_;
    QToolButton* disclosure_;
    QWidget* content_;
    SettingsSwitchRow* overflowBar_;
    bool wasShown_ = false;
    SubscriptionSet changes_;
};

}  // namespace vell
