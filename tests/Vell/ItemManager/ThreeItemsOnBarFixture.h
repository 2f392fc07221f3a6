#pragma once

#include "Platform/Events/Cursor.h"
#include "Platform/Events/EventSystem.h"
#include "tests/Vell/ItemManager/DividersOnBarFixture.h"

#include <map>
#include <string>

namespace vell::test {

// Three items of one application in the visible section of the default MacBook's bar, "a" to "c" from left to
// right, with the person's last input a second back.
template <class Managers>
class ThreeItemsOnBarTestOver : public DividersOnBarTestOver<Managers> {
protected:
    ThreeItemsOnBarTestOver() {
        for (const auto& [name, position] : {std::pair("a", 0.8), std::pair("b", 0.6), std::pair("c", 0.4)}) {
            items[name] = this->addItem(owner, name, position);
        }
        this->settle();
        this->answerEveryItem();
        this->time.advance(std::chrono::seconds(1));
        this->logLines.sinceLastLook();
    }

    // What a batch of moves leaves behind, however it ended: the HID events on, the pointer shown, no press held.
    void expectNothingHeld() {
        EXPECT_EQ(this->managers->hidEventManager().disableCount(), 0);
        EXPECT_TRUE(this->platform.cursor().isVisible());
        EXPECT_FALSE(this->platform.events().buttonState(EventSourceStateID::hidSystem, 0))
            << "a press left unreleased";
    }

    const sim::Pid owner = this->launch("com.example.app");
    std::map<std::string, sim::StatusItemID> items;
};

using ThreeItemsOnBarTest = ThreeItemsOnBarTestOver<ItemManagerAssembly>;

}  // namespace vell::test
