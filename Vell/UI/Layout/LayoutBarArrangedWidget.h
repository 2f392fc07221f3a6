#pragma once

#include "Platform/AppKit/DraggingSession.h"
#include "Vell/ItemManager/Layout/LayoutBarArrangedView.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/Vocabulary/MenuBarAverageColorInfo.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace vell {

class LayoutBarContainer;

// The base of every view a layout bar arranges, and the source of every drag that starts in a bar: a drag freezes
// the bar it starts from and shows the view as a faded placeholder; a refused or cancelled drag puts the view back
// and lets the bars show the item cache again. Main thread only.
class LayoutBarArrangedWidget : public QWidget, public DraggingSource {
public:
    // What the view stands for: an item, or the new-items badge.
    struct Kind {
        std::optional<MenuBarItem> item;

        bool isNewItemsBadge() const { return !item; }
    };
    // The bar the view sat in when its drag began, and its index there.
    struct ContainerInfo {
        QPointer<LayoutBarContainer> container;
        std::ptrdiff_t index = 0;
    };

    explicit LayoutBarArrangedWidget(QWidget* parent = nullptr) : QWidget(parent) {}

    // Every subclass says; asking the base is a programming error that stops the program.
    virtual Kind kind() const;
    // The form the item manager reads a bar's views in.
    LayoutBarArrangedView arrangedView() const;

    std::optional<ContainerInfo> oldContainerInfo;
    QPointer<LayoutBarContainer> frozenSourceContainer;
    bool hasContainer = false;
    // Where its bar's last layout pass put it, in the bar's coordinates: while it slides, the place it is on its way
    // to, which is where the bar's drags find it.
    QRect placedFrame;
    bool isEnabled = true;
    std::optional<MenuBarAverageColorInfo> averageColorInfo;

    bool isDraggingPlaceholder() const { return isDraggingPlaceholder_; }

    // Every context is offered the move.
    Qt::DropActions draggingSourceOperations(bool outsideApplication) const override;
    void draggingSessionWillBegin(QPoint screenLocation) override;
    void draggingSessionEnded(QPoint screenLocation, Qt::DropAction operation) override;

protected:
    LayoutBarContainer* containerSuperview() const;
    // Whether a drag may start here: only from a bar that no drag holds frozen.
    bool isInLiveContainer() const;
    // Drags the view with empty data of the editor's type, drawn as `contents` in its bounds.
    void beginDrag(const QMouseEvent& event, QPixmap contents);

private:
    void setDraggingPlaceholder(bool value);

    bool isDraggingPlaceholder_ = false;
};

}  // namespace vell
