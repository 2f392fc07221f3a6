#pragma once

#include "Platform/Geometry/RectOperations.h"
#include "Simulator/Model/ApplicationMenus.h"
#include "Vell/Foundation/DisplayCache.h"
#include "tests/Vell/MenuBar/MenuBarFixture.h"

#include <mutex>
#include <optional>

namespace vell::test {

// The menu-bar manager of `Fixture` on a plain 1000-point screen with the active menu bar and an application's menus
// at its left, 328 points wide from the screen's edge.
template <class Fixture>
class ApplicationMenusTestOn : public MenuBarTestOn<Fixture> {
protected:
    ApplicationMenusTestOn() : MenuBarTestOn<Fixture>(true) {
        mail = this->activateApplicationWithMenus();
        cacheMenuFrame();
        this->sectionLines.sinceLastLook();
    }

    // The simulated bar lets a pushing divider's window cover its left corner, where the menus' frame is read;
    // the frame is cached as it was read before the dividers pushed.
    void cacheMenuFrame() {
        const sim::Display& display = *this->world.display(this->world.activeMenuBarDisplay());
        std::optional<Rect> frame;
        for (const sim::ApplicationMenu& menu : sim::applicationMenus(*this->world.process(mail), display)) {
            frame = frame ? unionOf(*frame, menu.frame) : menu.frame;
        }
        ScreenGeometry::DisplayCache& cache = ScreenGeometry::DisplayCache::shared();
        std::lock_guard lock(cache.lock);
        cache.menuFramePID = mail;
        cache.menuFrames[display.id] = *frame;
    }

    // The activations take effect at once and 25 ms later.
    void letActivationsRun() {
        this->time.advance(std::chrono::milliseconds(25));
        this->settle();
    }

    sim::Pid mail = 0;
};

}  // namespace vell::test
