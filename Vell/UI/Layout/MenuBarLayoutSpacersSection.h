#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Shared/WindowServer/UUID.h"
#include "Vell/UI/Kit/ZelSection.h"

#include <map>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace vell {

class ColorPanel;
class Host;
class MenuBarLayoutSpacerRow;
class MenuBarSpacerManager;

// The layout pane's "Spacers" section: a row per spacer in the manager's order (MenuBarLayoutSpacerRow.h), then
// "Add Spacer" with its description. The rows follow the list as it changes: a spacer that stays keeps its row,
// so a slider being dragged lives through the changes it makes. The manager, the panel and the host outlive the
// section. Main thread only.
class MenuBarLayoutSpacersSection final : public ZelSection {
public:
    MenuBarLayoutSpacersSection(MenuBarSpacerManager& spacers, ColorPanel& panel, Host& host,
                                QWidget* parent = nullptr);
    ~MenuBarLayoutSpacersSection() override;

    // The spacers' rows, in order.
    std::vector<MenuBarLayoutSpacerRow*> spacerRows() const;
    QPushButton* addButton() const { return add_; }

private:
    void followSpacers();

    MenuBarSpacerManager& spacers_;
    ColorPanel& panel_;
    Host& host_;
    QVBoxLayout* rowsLayout_;
    std::map<UUID, MenuBarLayoutSpacerRow*> rows_;
    QPushButton* add_;
    Subscription spacersChanged_;
};

}  // namespace vell
