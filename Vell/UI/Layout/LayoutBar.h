#pragma once

#include "Vell/UI/Kit/MenuBarItemContainer.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <QWidget>

namespace vell {

class LayoutBarItemSource;
class LayoutBarScrollView;
class LayoutBarViewMover;

// One section's layout bar as the editor shows it: the section's scrolling bar on the menu bar's colours, which it
// follows, 48 points high and as wide as it is given, clipped to a rounded rectangle of radius 16 with a 1-point
// border drawn inside its edge over the content. Its views are made once, for the section it is made with. What
// it is made with must outlive it. Main thread only.
class LayoutBar final : public QWidget {
public:
    static constexpr int kHeight = 48;
    static constexpr double kCornerRadius = 16;

    LayoutBar(const LayoutBarItemSource& source, MenuBarSectionName section,
              MenuBarItemContainer::Dependencies containerDependencies, LayoutBarViewMover& mover,
              QWidget* parent = nullptr);

    MenuBarSectionName section() const { return section_; }
    LayoutBarScrollView& scrollView() const { return *scrollView_; }
    MenuBarItemContainer& itemContainer() const { return *itemContainer_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    const MenuBarSectionName section_;
    LayoutBarScrollView* scrollView_;
    MenuBarItemContainer* itemContainer_;
    QWidget* border_;
};

}  // namespace vell
