/*
 * Holds the process's current presenter in a function-local static, null until one is installed;
 * installing another simply replaces the pointer.
 */
#include "Platform/AppKit/MenuPresenter.h"

namespace vell {

namespace {

MenuPresenter*& installedPresenter() {
    static MenuPresenter* presenter = nullptr;
    return presenter;
}

}  // namespace

void MenuPresenter::install(MenuPresenter* presenter) { installedPresenter() = presenter; }

MenuPresenter* MenuPresenter::installed() { return installedPresenter(); }

}  // namespace vell
