/*
 * Holds the presenter slot while it lives and replays queued answers: track records the menu and
 * its location, takes the front answer and follows its titles down the submenus to the item it
 * returns. A null return stands for a dismissal, whether asked for, unanswered or after a failed
 * lookup.
 */
#include "tests/Support/MenuDriver.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vell::test {

namespace {

// The first of several items with the same title wins.
const MenuItem* itemTitled(const Menu& menu, const std::string& title, bool optionHeld) {
    const auto shown = menu.itemsShown(optionHeld);
    const auto found = std::find_if(shown.begin(), shown.end(), [&](const MenuItem* item) {
        return !item->isSeparatorItem && item->title == title;
    });
    return found == shown.end() ? nullptr : *found;
}

}  // namespace

MenuDriver::MenuDriver() : previous_(MenuPresenter::installed()) { MenuPresenter::install(this); }

MenuDriver::~MenuDriver() { MenuPresenter::install(previous_); }

std::vector<std::string> MenuDriver::titlesShown(const Menu& menu, bool optionHeld) {
    std::vector<std::string> titles;
    for (const MenuItem* item : menu.itemsShown(optionHeld)) titles.push_back(item->isSeparatorItem ? "-" : item->title);
    return titles;
}

const MenuItem* MenuDriver::track(const Menu& menu, Point location) {
    shown_.push_back(menu);
    locations_.push_back(location);
    if (answers_.empty()) {
        ++unanswered_;
        return nullptr;
    }
    const Answer answer = answers_.front();
    answers_.pop_front();
    const Menu* level = &menu;
    const MenuItem* item = nullptr;
    // For {"Profiles", "Work"}, "Profiles" is sought in the menu and "Work" in its submenu; a
    // title after an item without a submenu fails the test.
    for (const std::string& title : answer.titles) {
        item = level ? itemTitled(*level, title, answer.optionHeld) : nullptr;
        if (!item || !item->isEnabled) {
            ADD_FAILURE() << "the menu shows no enabled item \"" << title << "\"";
            return nullptr;
        }
        level = item->submenu.get();
    }
    // An answer without titles leaves item null and passes by this check.
    if (item && item->action.empty()) {
        ADD_FAILURE() << "\"" << item->title << "\" sends no action";
        return nullptr;
    }
    return item;
}

}  // namespace vell::test
