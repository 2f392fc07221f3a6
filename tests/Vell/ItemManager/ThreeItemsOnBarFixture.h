#pragma once

#include "Platform/Events/Cursor.h"
#include "Platform/Events/EventSystem.h"
#include "tests/Vell/ItemManager/DividersOnBarFixture.h"

#include <map>
#include <string>

namespace vell::test {

// Three items of one application in the visible section of the default MacBook's bar, "a" to "c" from left to
// right, with the person's last input a second back.
class ThreeItemsOnBarTest : public DividersOnBarTest {
protected:
    ThreeItemsOnBarTest() {
        for (const auto& [name, position] : {std::pair("a", 0.8), std::pair("b", 0.6), std::pair("c", 0.4)}) {
            items[name] = addItem(owner, name, position);
        }
        settle();
        answerEveryItem();
        time.advance(std::chrono::seconds(1));
        logLines.sinceLastLook();
    }

    // What a batch of moves leaves behind, however it ended: the HID events on, the pointer shown, no press held.
    void expectNothingHeld() {
        EXPECT_EQ(appState->hidEventManager().disableCount(), 0);
        EXPECT_TRUE(platform.cursor().isVisible());
        EXPECT_FALSE(platform.events().buttonState(EventSourceStateID::hidSystem, 0)) << "a press left unreleased";
    }

    const sim::Pid owner = launch("com.example.app");
    std::map<std::string, sim::StatusItemID> items;
};

}  // namespace vell::test
