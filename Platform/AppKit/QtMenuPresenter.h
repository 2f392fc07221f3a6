#pragma once

#include "Platform/AppKit/MenuPresenter.h"

#include <QPalette>

#include <functional>

namespace vell {

// Shows a menu as a QMenu, modally, and waits for the person. Each item becomes an action (its title, symbol,
// shortcut, check mark, enabled state), each submenu a QMenu, each separator a separator; an alternate is
// hidden until the person holds Option (the Alt key), and then shows in place of its primary. The macOS
// modifiers map to Qt's as Qt maps them on a Mac: Command to Ctrl, Control to Meta, Option to Alt. A menu draws in
// the palette `palette` gives when it opens (the system's appearance then), or the application's without one.
class QtMenuPresenter final : public MenuPresenter {
public:
    explicit QtMenuPresenter(std::function<QPalette()> palette = {}) : palette_(std::move(palette)) {}

    const MenuItem* track(const Menu& menu, Point location) override;

private:
    std::function<QPalette()> palette_;
};

}  // namespace vell
