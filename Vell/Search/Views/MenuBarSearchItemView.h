#pragma once

#include "Platform/Concurrency/SubscriptionSet.h"
#include "Vell/Items/MenuBarItem.h"

#include <QWidget>

class QLineEdit;

namespace vell {

class MenuBarSearchContentModel;
class SearchPanelHost;

// One item's row in the search list: its application icon (or a drawn placeholder), 26 by 26 points; its name
// as the display-name cache has it, verbatim, or while the row is in rename mode the name field, which Return
// commits and Escape discards, with the automatic name as its placeholder; and the captured picture in the menu
// bar's colours, when the row has one. It draws no selection of its own. Main thread only.
class MenuBarSearchItemView final : public QWidget {
public:
    static constexpr int kIconSide = 26;
    static constexpr double kImageCornerRadius = 7;

    // The content model and the host must outlive the row.
    MenuBarSearchItemView(MenuBarSearchContentModel& content, SearchPanelHost& host, MenuBarItem item,
                          QWidget* parent = nullptr);

    // The name field while in rename mode, else none.
    QLineEdit* renameField() const { return renameField_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeIcon() const;
    QWidget* makeCapturedImage(SearchPanelHost& host) const;

    MenuBarSearchContentModel& content_;
    const MenuBarItem item_;
    QLineEdit* renameField_ = nullptr;
    SubscriptionSet bindings_;
};

}  // namespace vell
