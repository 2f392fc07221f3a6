#pragma once

#include "Platform/Concurrency/SubscriptionSet.h"
#include "Vell/Search/MenuBarSearchContentModel.h"
#include "Vell/UI/Kit/SectionedListModel.h"

#include <QWidget>

class QHBoxLayout;
class QLineEdit;
class QStackedWidget;

namespace vell {

class EventSystem;
class SectionedList;

// The search panel's content, drawn from its model (MenuBarSearchContentModel.h) on the panel's glass, 600 by 400
// points: the search field at the top, focused at once; the list of items by section, or "Loading menu bar items…"
// while there are none; and the bottom bar with the settings button, the "Keep search" switch and the buttons of
// the selected item. The list's rows are made again at each change of them or of the rename, the bottom bar's
// buttons at each change of the selection too. Main thread only.
class MenuBarSearchContentView final : public QWidget {
public:
    static constexpr int kListPadding = 8;

    MenuBarSearchContentView(MenuBarSearchContentModel::Dependencies dependencies, EventSystem& events,
                             QWidget* parent = nullptr);

    MenuBarSearchContentModel& contentModel() { return content_; }
    // The content stops following the model and the settings; it is about to go.
    void endFollowing();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeSearchBar();
    QWidget* makeBottomBar();
    int rowWidth() const;
    QWidget* makeItemRow(const MenuBarItem& item);
    QWidget* makeHeader(MenuBarSectionName section) const;
    void showRows();
    void refreshBottomBar();
    void addItemButton(QWidget* button);
    void refreshAppearance();

    SearchPanel& panel_;
    SearchPanelHost& host_;
    MenuBarSearchContentModel content_;
    SectionedListModel<MenuBarSearchItemID> rows_;
    QLineEdit* searchField_ = nullptr;
    QStackedWidget* listArea_ = nullptr;
    SectionedList* list_ = nullptr;
    QHBoxLayout* itemButtons_ = nullptr;
    SubscriptionSet bindings_;
};

}  // namespace vell
