#pragma once

#include "Platform/Workspace/Workspace.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/ItemManager/ItemCache/ItemCache.h"
#include "Vell/Items/MenuBarItemFacts.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/SystemLogRecorder.h"
#include "tests/Vell/ItemManager/ControlItemFixture.h"

#include <array>
#include <string>
#include <vector>

namespace vell::test {

// The control items' states, as the tests compare them.
inline constexpr auto kShow = ControlItem::HidingState::showSection;
inline constexpr auto kHide = ControlItem::HidingState::hideSection;

// The menu-bar manager of `Fixture` (the assembly's, or the application state's) on the in-process simulated Mac,
// in virtual time, set up as the application sets it up, with the pointer away from the menu bar and Vell's own
// main menu hidden, and Qt's application for the Zel bar's window. A plain screen (1000 points, no notch) can stand
// in for the MacBook's.
template <class Fixture>
class MenuBarTestOn : public Fixture {
protected:
    using Name = MenuBarSectionName;
    using Hiding = ControlItem::HidingState;
    using States = std::array<Hiding, 3>;

    explicit MenuBarTestOn(bool plainScreen = false) {
        offscreenApplication();
        if (plainScreen) {
            this->world.attachDisplay(this->plainDisplay(1000));
            this->world.detachDisplay(this->builtIn);
        }
        this->advanced.enableAlwaysHiddenSection.set(true);
        this->world.setAccessibilityTrusted("com.dravik.Vell", true);
        this->world.warpPointer({500, 500});
        this->platform.workspace().setMainMenuItemsHidden(true);
        this->setUp();
        this->settleGeometry();
    }
    ~MenuBarTestOn() override {
        // Lets every pending activation and overflow check end before the loop goes.
        this->time.advance(std::chrono::seconds(1));
        this->settle();
    }

    MenuBarManager& manager() { return this->menuBarManager(); }
    MenuBarSection& section(Name name) { return *manager().section(name); }
    States states() {
        return {this->controlItem(Name::visible).state.get(), this->controlItem(Name::hidden).state.get(),
                this->controlItem(Name::alwaysHidden).state.get()};
    }
    States desiredStates() {
        return {section(Name::visible).desiredState.get(), section(Name::hidden).desiredState.get(),
                section(Name::alwaysHidden).desiredState.get()};
    }

    // Items of these widths in the item cache's visible, hidden and always-hidden sections.
    void cacheItemWidths(double visible, double hidden, double alwaysHidden = 0) {
        ItemCache cache;
        const auto item = [](double width) {
            MenuBarItemFacts facts;
            facts.window.bounds = makeRect(0, 0, width, 24);
            facts.window.ownerName = "Test";
            facts.window.title = "item";
            return std::vector<MenuBarItem>{MenuBarItem(facts)};
        };
        cache.storage = {{Name::visible, item(visible)}, {Name::hidden, item(hidden)},
                         {Name::alwaysHidden, item(alwaysHidden)}};
        this->itemManager().itemCache.set(cache);
    }

    // An item of process `owner` in the item cache's always-hidden section, its own source.
    void cacheItemOf(sim::Pid owner) {
        MenuBarItemFacts facts;
        facts.window.ownerPID = owner;
        facts.window.isOnScreen = true;
        facts.window.ownerName = "Test";
        facts.window.title = "item";
        facts.sourcePID = owner;
        ItemCache cache;
        cache.storage = {{Name::alwaysHidden, {MenuBarItem(facts)}}};
        this->itemManager().itemCache.set(cache);
    }

    // A regular application with its menus at the left of the bar, active.
    sim::Pid activateApplicationWithMenus() {
        const sim::Pid mail = this->launch("com.example.mail");
        this->world.setActivationPolicy(mail, ActivationPolicy::regular);
        this->world.activate(mail);
        this->settle();
        return mail;
    }

    void useZelBarEverywhere() {
        DisplayZelBarConfiguration configuration;
        configuration.useZelBar = true;
        this->settings.displaySettings().setGlobalConfiguration(configuration);
    }

    ActivationPolicy vellPolicy() const { return this->world.process(this->vellPid())->activationPolicy; }
    bool isVellActive() const { return this->world.frontmost() == this->vellPid(); }

    // One category's lines of the system log since the last look, as "LEVEL message"; one recorder serves both,
    // as the log has one sink.
    class LogLines {
    public:
        LogLines(const SystemLogRecorder& recorder, std::string category)
            : recorder_(recorder), category_(std::move(category)) {}
        std::vector<std::string> sinceLastLook() {
            std::vector<std::string> lines;
            const auto records = recorder_.records();
            for (; seen_ < records.size(); ++seen_) {
                if (records[seen_].category != category_) continue;
                lines.push_back(std::string(logLevelName(records[seen_].level)) + " " + records[seen_].message);
            }
            return lines;
        }

    private:
        const SystemLogRecorder& recorder_;
        std::string category_;
        std::size_t seen_ = 0;
    };

    SystemLogRecorder logRecorder;
    LogLines sectionLines{logRecorder, "MenuBarSection"};
    LogLines managerLines{logRecorder, "MenuBarManager"};
};

// The assembly's menu-bar manager, made without the application.
using MenuBarTest = MenuBarTestOn<ControlItemTest>;

}  // namespace vell::test
