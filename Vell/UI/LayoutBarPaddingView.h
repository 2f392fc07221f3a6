#pragma once

#include "Platform/AppKit/DraggingSession.h"
#include "Platform/Concurrency/Subscription.h"
#include "Platform/Graphics/CGColor.h"
#include "Vell/MenuBar/MenuBarSectionName.h"
#include "Vell/UI/LayoutBarContainer.h"

#include <QWidget>

#include <optional>
#include <vector>

namespace vell {

class LayoutBarItemSource;
class LayoutBarViewMover;
class NotchIndicatorView;

// The drop area around one section's bar: it holds the bar's container centred on its height, 7.5 points inside
// its trailing edge and at least 7.5 inside its leading edge, as the menu bar aligns its items to the right, and
// takes drags of the editor's type alone, showing them in the container. In the visible bar it marks the notch
// of the menu bar's screen, counted from the right, and keeps itself wide enough to show it, following the screens
// and the menu bar's colour. What it is made with must outlive it. Main thread only.
class LayoutBarPaddingView final : public QWidget, public DraggingDestination {
public:
    static constexpr double kMargin = 7.5;

    LayoutBarPaddingView(const LayoutBarItemSource& source, MenuBarSectionName section, LayoutBarViewMover& mover,
                         QWidget* parent = nullptr);
    ~LayoutBarPaddingView() override;

    LayoutBarContainer& container() const { return *container_; }
    NotchIndicatorView* notchView() const { return notchView_; }
    // The least gap left of the container: 7.5, or 0 while the notch is marked.
    double containerLeadingInset() const { return notchLayout_ ? 0 : kMargin; }

    // Marks the notch of the menu bar's screen in the visible bar; removes the mark otherwise.
    void updateNotchIndicator();
    void removeNotchIndicator();

    // Drags over the bar move the views of its container; a drop is not taken yet, so the dragged view goes back.
    Qt::DropAction draggingEntered(const DraggingInfo& info) override;
    Qt::DropAction draggingUpdated(const DraggingInfo& info) override;
    void draggingExited(const DraggingInfo& info) override;
    bool performDragOperation(const DraggingInfo& info) override;
    void draggingEnded(const DraggingInfo& info) override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The indicator's width, its gap to the trailing edge and the least width of the bar that shows it.
    struct NotchLayout {
        double width;
        double trailing;
        double minimumWidth;
    };

    void setUpNotchObservers();
    void followAverageColour(const std::optional<CGColor>& colour);
    void layOut();
    Qt::DropAction forwardDrag(const DraggingInfo& info, LayoutBarContainer::DragPhase phase);

    const LayoutBarItemSource& source_;
    const MenuBarSectionName section_;
    LayoutBarContainer* container_;
    NotchIndicatorView* notchView_ = nullptr;
    std::optional<NotchLayout> notchLayout_;
    std::optional<CGColor> lastHandledColour_;
    std::vector<Subscription> notchObservers_;
};

}  // namespace vell
