#pragma once

#include "Platform/AppKit/Menu.h"
#include "Platform/AppKit/MenuPresenter.h"

#include <deque>
#include <string>
#include <vector>

namespace vell::test {

// The person at an open menu, for tests: installed as the menu presenter while it lives, it answers the menus
// the code under test opens with the answers given, in order, and keeps a copy of each menu as it was shown. An
// answer names an item by its title, through submenus by theirs ({"Profiles", "Work"}), with Option held or
// not; an item that is not shown, not enabled or sends nothing fails the test. A menu opened with no answer
// left is dismissed and counted.
class MenuDriver final : public MenuPresenter {
public:
    MenuDriver();
    ~MenuDriver() override;
    MenuDriver(const MenuDriver&) = delete;
    MenuDriver& operator=(const MenuDriver&) = delete;

    void choose(std::vector<std::string> titles) { answers_.push_back({std::move(titles), false}); }
    void chooseHoldingOption(std::vector<std::string> titles) { answers_.push_back({std::move(titles), true}); }
    void dismiss() { answers_.push_back({{}, false}); }

    const std::vector<Menu>& shownMenus() const { return shown_; }
    const std::vector<Point>& shownAt() const { return locations_; }
    int unansweredMenus() const { return unanswered_; }

    // What a person sees of a menu: its items' titles in order, "-" for a separator.
    static std::vector<std::string> titlesShown(const Menu& menu, bool optionHeld = false);

    const MenuItem* track(const Menu& menu, Point location) override;

private:
    struct Answer {
        std::vector<std::string> titles;  // empty: dismiss
        bool optionHeld;
    };

    MenuPresenter* previous_;
    std::deque<Answer> answers_;
    std::vector<Menu> shown_;
    std::vector<Point> locations_;
    int unanswered_ = 0;
};

}  // namespace vell::test
