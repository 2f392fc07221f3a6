#pragma once

#include "Vell/UI/MenuBarItemContainer.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace vell {

class LayoutBar;
class LayoutBarItemSource;
class LayoutBarViewMover;

// What the layout editor shows: the title "Layout", one bar per section (the always-hidden one while that section
// is enabled), and "Done" at the leading edge of the footer, which Return presses. What it is made with must
// outlive it. Main thread only.
class MenuBarLayoutEditorContentView final : public QWidget {
public:
    static constexpr QSize kPreferredSize{680, 640};

    MenuBarLayoutEditorContentView(const LayoutBarItemSource& source,
                                   MenuBarItemContainer::Dependencies containerDependencies, LayoutBarViewMover& mover,
                                   std::function<void()> onDone, QWidget* parent = nullptr);

    const std::vector<LayoutBar*>& bars() const { return bars_; }
    QSize sizeHint() const override { return kPreferredSize; }

private:
    std::vector<LayoutBar*> bars_;
};

}  // namespace vell
