#pragma once

#include "Platform/Concurrency/SubscriptionSet.h"
#include "Shared/WindowServer/UUID.h"
#include "Vell/UI/Kit/ZelSection.h"
#include "Vell/UI/Layout/MenuBarLayoutGroupRows.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vell {

class ItemCacheSource;
class MenuBarItemGroupManager;
class Workspace;
class ZelPicker;

// The layout pane's "Item groups" section: the stored groups, each with its name field, "Ungroup" and its members
// (those not running marked so, each with a remove button), then the automatic groups (the name, "automatic" and
// "Ungroup"), and under them "First item" and "Second item" pickers of the groupable items and "Create Group".
// What it shows follows the item cache and the group manager; every change goes to the group manager, which saves
// and logs. A name field keeps the person's unsent text while the section lives and sends it on Return. Both the
// cache and the manager outlive the section. Main thread only.
class MenuBarLayoutGroupsSection final : public ZelSection {
public:
    struct Dependencies {
        const ItemCacheSource& itemCache;
        MenuBarItemGroupManager& groups;
        // Whose running applications name the items and the automatic groups.
        Workspace& workspace;
    };

    explicit MenuBarLayoutGroupsSection(Dependencies dependencies, QWidget* parent = nullptr);
    ~MenuBarLayoutGroupsSection() override;

    const std::vector<MenuBarLayoutGroupRows::GroupRow>& rows() const { return rows_; }
    // The text above the pickers: how groups behave, or how to make one.
    QLabel* note() const { return note_; }
    // The name field of a stored group's row; null for a group without a row.
    QLineEdit* nameField(const UUID& group) const;
    ZelPicker* firstPicker() const { return firstPicker_; }
    ZelPicker* secondPicker() const { return secondPicker_; }
    QPushButton* createButton() const { return create_; }
    const std::optional<std::string>& firstSelection() const { return first_; }
    const std::optional<std::string>& secondSelection() const { return second_; }

    // "Create Group": a stored group of the two chosen items still live; the choices clear only when one came.
    void createGroup();

private:
    struct Shown {
        std::vector<MenuBarLayoutGroupRows::GroupRow> rows;
        // The live items' names by identifier.
        MenuBarLayoutGroupRows::ItemNames names;
        std::vector<std::pair<std::string, std::string>> choices;
        bool operator==(const Shown&) const = default;
    };

    void follow();
    void showRows();
    QWidget* makeRow(const MenuBarLayoutGroupRows::GroupRow& row);
    QWidget* makeHeader(const MenuBarLayoutGroupRows::GroupRow& row);
    QWidget* makeMemberLine(const std::string& identifier, bool removable);
    QLineEdit* makeNameField(const UUID& group, const std::string& name);
    void submitName(const UUID& group, const std::string& storedName);
    void showPickers();
    void showCreatable();

    Dependencies dependencies_;
    std::map<UUID, std::string> editingNames_;
    std::optional<std::string> first_;
    std::optional<std::string> second_;
    MenuBarLayoutGroupRows::LiveItems liveItems_;
    std::vector<MenuBarItem> groupable_;
    std::vector<MenuBarLayoutGroupRows::GroupRow> rows_;
    std::optional<Shown> shown_;
    std::map<UUID, QLineEdit*> nameFields_;
    QVBoxLayout* rowsLayout_;
    QWidget* rowList_ = nullptr;
    QLabel* note_;
    QVBoxLayout* pickersLayout_;
    ZelPicker* firstPicker_ = nullptr;
    ZelPicker* secondPicker_ = nullptr;
    QPushButton* create_;
    SubscriptionSet changes_;
};

}  // namespace vell
