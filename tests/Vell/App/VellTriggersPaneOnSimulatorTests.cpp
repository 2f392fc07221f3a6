#include "Platform/Coding/Json.h"
#include "tests/Vell/App/Support/DefaultsData.h"
#include "tests/Vell/App/Support/SimulatedKeys.h"
#include "tests/Vell/App/Support/VellSettingsOnSimulatorFixture.h"

#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

namespace vell {
namespace {

using test::kReturn;
using test::kSpace;
using test::kTab;
using test::runDefaults;
using test::Screenshot;
using test::VellSettingsOnSimulatorTest;

// Vell launched before with its sheets answered and the triggers given stored, its settings window opening on the
// Triggers pane, which the person goes through with the keyboard or the mouse: the fourth Tab (past the sidebar's
// search field) reaches the pane's first control.
class VellTriggersPaneOnSimulatorTest : public VellSettingsOnSimulatorTest {
protected:
    explicit VellTriggersPaneOnSimulatorTest(std::string storedTriggers = {})
        : VellSettingsOnSimulatorTest([storedTriggers](const std::filesystem::path& configHome) {
              for (const char* seen : {"hasSeenUpdateConsent", "hasSeenOnboarding"}) {
                  ASSERT_EQ(runDefaults(configHome, {"write", kDomain, seen, "-bool", "true"}).status, 0);
              }
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "LastSettingsPane", "Triggers"}).status, 0);
              if (!storedTriggers.empty()) {
                  ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "MenuBarItemTriggers", "-data",
                                                     test::defaultsData(storedTriggers)})
                                .status,
                            0);
              }
          }) {}

    void press(const char* keyCode, int times = 1) {
        for (int press = 0; press < times; ++press) ASSERT_EQ(simulator.run({"key", keyCode}).status, 0);
    }
    // The stored triggers, an empty list while nothing readable is stored.
    nlohmann::json storedTriggers() {
        const test::ToolResult read = defaults({"read", kDomain, "MenuBarItemTriggers"});
        if (read.status != 0) return nlohmann::json::array();
        const nlohmann::json stored = nlohmann::json::parse(test::bytesOfDefaultsData(read.out), nullptr, false);
        return stored.is_array() ? stored : nlohmann::json::array();
    }

    static constexpr int kTabsToFirstControl = 4;
};

TEST_F(VellTriggersPaneOnSimulatorTest, AnAddedTriggerNamedInItsRowIsStoredWithTheDefaultCondition) {
    const std::optional<Rect> frame = openSettings();
    ASSERT_TRUE(frame) << simulator.run({"windows"}).out;

    // With no trigger, "Add Trigger" is the pane's only control.
    press(kTab, kTabsToFirstControl);
    press(kSpace);
    ASSERT_TRUE(waitFor([&] { return storedTriggers().size() == 1; })) << defaults({"read", kDomain, "MenuBarItemTriggers"}).out;
    // The person goes on once they see the new row, its white name field 263 points below the window's top.
    ASSERT_TRUE(waitFor([&] {
        const Screenshot::Colour field = look().at({frame->minX() + 400, frame->minY() + 263});
        return field[0] > 250 && field[1] > 250 && field[2] > 250;
    })) << "the new row";

    // Six more, round past the sidebar and the display-mode switch (one stop), reach the new row's name field: its
    // move buttons wait disabled.
    press(kTab, kTabsToFirstControl + 2);
    ASSERT_EQ(simulator.run({"type", "Work"}).status, 0);
    press(kReturn);
    EXPECT_TRUE(waitFor([&] {
        const nlohmann::json triggers = storedTriggers();
        return triggers.size() == 1 && triggers[0].value("name", "") == "Work";
    })) << storedTriggers().dump();
    const nlohmann::json trigger = storedTriggers().at(0);
    EXPECT_EQ(trigger["condition"], nlohmann::json::parse(R"({"batteryBelow":{"percentage":20.0}})"));
    EXPECT_EQ(trigger["isEnabled"], true);
    EXPECT_EQ(trigger["revealSection"], "visible");
    EXPECT_EQ(trigger["hideSection"], "hidden");
}

// One trigger stored: Dropbox's item shows in the visible section while the battery is low, and is hidden in the
// hidden section otherwise.
class VellTriggersPaneWithATriggerOnSimulatorTest : public VellTriggersPaneOnSimulatorTest {
protected:
    VellTriggersPaneWithATriggerOnSimulatorTest()
        : VellTriggersPaneOnSimulatorTest(
              R"([{"id":"00000000-0000-4000-8000-0000000000e1","name":"Low battery","isEnabled":true,)"
              R"("itemIdentifier":"com.getdropbox.dropbox:Dropbox","itemDisplayName":"Dropbox",)"
              R"("revealSection":"visible","hideSection":"hidden","condition":{"batteryBelow":{"percentage":20.0}}}])") {}

    // The middles of the row's pickers, top to bottom, as a person finds them: down the column a little inside the
    // right edge of their buttons, which stand right-aligned in the row, each stretch of their fill (a light grey
    // brighter than any background of the window) as tall as a button.
    static std::vector<Point> pickers(const Screenshot& screen, const Rect& frame) {
        const double x = frame.maxX() - 52;
        const auto isFill = [&](double y) {
            const Screenshot::Colour colour = screen.at({x, y});
            return colour[0] > 240 && colour[0] < 250 && colour[0] == colour[1] && colour[1] == colour[2];
        };
        std::vector<Point> found;
        for (double y = frame.minY() + 40; y < frame.maxY();) {
            if (!isFill(y)) {
                y += 0.5;
                continue;
            }
            const double top = y;
            while (y < frame.maxY() && isFill(y)) y += 0.5;
            if (y - top >= 14 && y - top <= 22) found.push_back({x, (top + y) / 2});
        }
        return found;
    }
};

// The row's last picker, "Otherwise hide in", chosen with the mouse: its menu opens below it, and a click on its
// last entry, "Always-Hidden Bar", stores the trigger with that section to hide in and closes the menu.
TEST_F(VellTriggersPaneWithATriggerOnSimulatorTest, TheAlwaysHiddenBarChosenToHideInIsStoredForTheTrigger) {
    const std::optional<Rect> opened = openSettings();
    ASSERT_TRUE(opened) << simulator.run({"windows"}).out;
    const Rect frame = *opened;
    std::vector<Point> shown;
    ASSERT_TRUE(waitFor([&] { return (shown = pickers(look(), frame)).size() == 4; })) << shown.size() << " pickers";

    ASSERT_TRUE(click(shown.back()));
    std::optional<test::ListedWindow> menu;
    ASSERT_TRUE(waitFor([&] { return (menu = shownMenu()).has_value(); })) << simulator.run({"windows"}).out;
    EXPECT_NEAR(menu->frame.minY(), shown.back().y, 20) << "below the picker";
    // Its three entries share its height.
    ASSERT_TRUE(click({menu->frame.midX(), menu->frame.minY() + menu->frame.height() * 5 / 6}));

    EXPECT_TRUE(waitFor([&] {
        const nlohmann::json triggers = storedTriggers();
        return triggers.size() == 1 && triggers[0].value("hideSection", "") == "alwaysHidden";
    })) << storedTriggers().dump();
    EXPECT_EQ(storedTriggers().at(0).value("revealSection", ""), "visible") << "the other section's picker is left alone";
    EXPECT_TRUE(waitFor([&] { return !shownMenu(); })) << "the menu closes with the choice";
}

// The row's second picker, the main condition's "Condition", chosen with the mouse: a click on the second of its
// five kinds, "Battery is at or above", stores that kind with the percentage kept.
TEST_F(VellTriggersPaneWithATriggerOnSimulatorTest, AnotherBatteryKindChosenInConditionKeepsThePercentage) {
    const std::optional<Rect> opened = openSettings();
    ASSERT_TRUE(opened) << simulator.run({"windows"}).out;
    const Rect frame = *opened;
    std::vector<Point> shown;
    ASSERT_TRUE(waitFor([&] { return (shown = pickers(look(), frame)).size() == 4; })) << shown.size() << " pickers";

    ASSERT_TRUE(click(shown[1]));
    std::optional<test::ListedWindow> menu;
    ASSERT_TRUE(waitFor([&] { return (menu = shownMenu()).has_value(); })) << simulator.run({"windows"}).out;
    ASSERT_TRUE(click({menu->frame.midX(), menu->frame.minY() + menu->frame.height() * 3 / 10}));

    EXPECT_TRUE(waitFor([&] {
        const nlohmann::json triggers = storedTriggers();
        return triggers.size() == 1 && triggers[0]["condition"].contains("batteryAtOrAbove");
    })) << storedTriggers().dump();
    EXPECT_EQ(storedTriggers().at(0)["condition"], nlohmann::json::parse(R"({"batteryAtOrAbove":{"percentage":20.0}})"));
}

// Three triggers stored, First, Second and Third in that order, each shown expanded in its own row.
class VellTriggersPaneDragOnSimulatorTest : public VellTriggersPaneOnSimulatorTest {
protected:
    VellTriggersPaneDragOnSimulatorTest() : VellTriggersPaneOnSimulatorTest(threeTriggers()) {}

    static std::string threeTriggers() {
        std::string list = "[";
        for (const auto& [digit, name] : {std::pair{'1', "First"}, std::pair{'2', "Second"}, std::pair{'3', "Third"}}) {
            if (list.size() > 1) list += ",";
            list += std::string(R"({"id":"00000000-0000-4000-8000-00000000000)") + digit + R"(","name":")" + name +
                    R"(","isEnabled":true,"itemIdentifier":"","itemDisplayName":"","revealSection":"visible",)"
                    R"("hideSection":"hidden","condition":{"batteryBelow":{"percentage":20.0}}})";
        }
        return list + "]";
    }
    std::vector<std::string> storedNames() {
        std::vector<std::string> names;
        for (const nlohmann::json& trigger : storedTriggers()) names.push_back(trigger.value("name", ""));
        return names;
    }
    static std::string point(double value) { return std::to_string(static_cast<int>(value)); }
};

TEST_F(VellTriggersPaneDragOnSimulatorTest, TheFirstRowDraggedByItsHandleOntoTheThirdLandsAfterIt) {
    const std::optional<Rect> frame = openSettings();
    ASSERT_TRUE(frame) << simulator.run({"windows"}).out;
    // Expanded, the third row is out of view: the person switches to the compact list, where the rows' handles
    // stand 229 points from the window's left edge and 261, 338 and 415 below its top, each beside its white name
    // field.
    ASSERT_TRUE(click({frame->minX() + 865, frame->minY() + 205}));
    ASSERT_TRUE(waitFor([&] {
        const Screenshot::Colour third = look().at({frame->minX() + 400, frame->minY() + 415});
        return third[0] > 250 && third[1] > 250 && third[2] > 250;
    })) << "the compact list";
    test::ToolProcess drag("vell-sim", {"drag-pointer", point(frame->minX() + 229), point(frame->minY() + 261),
                                        point(frame->minX() + 400), point(frame->minY() + 415), "--steps", "20"},
                           {{"VELL_SIM_SOCKET", simulator.socket().string()}});
    ASSERT_EQ(drag.wait(), 0);
    EXPECT_TRUE(waitFor([&] { return storedNames() == std::vector<std::string>{"Second", "Third", "First"}; }))
        << storedTriggers().dump();
}

}  // namespace
}  // namespace vell
