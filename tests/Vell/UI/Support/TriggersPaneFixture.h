/*
 * Shows a triggers pane in a window the fixture owns and lets a test work it as a person would. A
 * test usually fills the items, shows the pane and then reaches its rows; showPane() has to come
 * before row(), since the pane pointer is null until then. The destructor takes the parts down in
 * the reverse order of their use.
 */
#pragma once

#include "Platform/PlatformBinding.h"
#include "Vell/Automation/MenuBarItemTriggersManager.h"
#include "Vell/UI/Triggers/TriggerRow.h"
#include "Vell/UI/Triggers/TriggersSettingsPane.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Vell/ItemManager/TestItems.h"
#include "tests/Vell/UI/Support/FilledItemCache.h"

#include <QCoreApplication>
#include <QVBoxLayout>

#include <chrono>

namespace vell::test {

// The triggers pane over a triggers manager that stores nothing, an item cache the test fills and items named by
// the person, on a simulated MacBook in virtual time, shown offscreen in a window of the test's.
class TriggersPaneFixture : public sim::test::SimulatedMacTest {
protected:
    ~TriggersPaneFixture() override {
        // The window deletes the pane as its child. The pane was given a reference to the manager,
        // so it has to go, and its pending events be handled, before the manager is reset. The
        // hour at the end lets work still sleeping in virtual time run out while the loop exists.
        delete window;
        settleViews();
        manager.reset();
        time.advance(std::chrono::hours(1));
    }

    void settleViews() {
        // Handling Qt's events can start work on the loop and the loop can post new events to Qt,
        // so the two take turns for three rounds.
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            settle();
        }
    }
    TriggersSettingsPane* showPane() {
        pane = new TriggersSettingsPane(
            {.manager = *manager, .itemCache = items, .mainLoop = loop, .events = platform.events(),
             .host = platform.host()});
        window->layout()->addWidget(pane);
        window->show();
        window->activateWindow();
        settleViews();
        return pane;
    }
    void fillItems(const std::vector<std::pair<std::string, std::string>>& titlesAndNames) {
        PlistDictionary names;
        std::vector<MenuBarItem> hidden;
        for (const auto& [title, name] : titlesAndNames) {
            hidden.push_back(itemWithTag({MenuBarItemTag::Namespace::string("com.example"), title, std::nullopt, 0},
                                         std::nullopt));
            // The name is stored under the identifier of the item's tag, not under its title. With
            // a repeated identifier the first name stays, as emplace does not overwrite.
            names.emplace(hidden.back().tag.tagIdentifier(), PlistValue(name));
        }
        // The names are stored before the fill, because the fill tells its observers at once and
        // they may look the names up.
        defaults.set("MenuBarItemCustomNames", names);
        items.fill({{MenuBarSectionName::hidden, hidden}});
    }
    TriggerRow& row(std::size_t index) const { return *pane->rows().at(index); }

    QApplication& application = offscreenApplication();
    PlatformBinding binding{platform};
    FreshStandardDefaults standardDefaults;
    UserDefaults& defaults = standardDefaults.defaults();
    std::unique_ptr<MenuBarItemTriggersManager> manager = std::make_unique<MenuBarItemTriggersManager>(
        SystemStateMonitor::Dependencies::of(platform), defaults, false);
    FilledItemCache items;
    QWidget* window = [] {
        auto* made = new QWidget;
        made->setGeometry(200, 100, 760, 700);
        new QVBoxLayout(made);
        return made;
    }();
    TriggersSettingsPane* pane = nullptr;
};

}  // namespace vell::test
