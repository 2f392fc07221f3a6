#pragma once

#include "Vell/Vocabulary/SystemAppearance.h"

#include <QWidget>

#include <functional>

namespace vell {

// The search panel's Qt window: a clear, shadowed, frameless floating panel at level 3, its glass over the window
// server's blur of what lies behind it, that joins the active Space, stays out of window cycling and beside
// full-screen windows, and becomes key without activating the application (WidgetWindowTraits.h), in the light or
// dark colours. It hands Escape to `onCancel` and tells
// `onResignKey` when another window becomes the active one. Main thread only.
class SearchPanelWindow final : public QWidget {
public:
    SearchPanelWindow(std::function<void()> onCancel, std::function<void()> onResignKey);

    // The colours the window and everything in it are drawn in: the glass's and the texts'.
    void setAppearance(SystemAppearance appearance);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    const std::function<void()> onCancel_;
    const std::function<void()> onResignKey_;
};

}  // namespace vell
