#include "tests/Vell/App/Support/DefaultsData.h"
#include "tests/Vell/App/Support/SettingsWindowListing.h"
#include "tests/Vell/App/Support/VellOnSimulatorFixture.h"

#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include <optional>

#include <string>
#include <vector>

namespace vell {
namespace {

using test::grantScreenCapture;
using test::runDefaults;
using test::VellOnSimulatorTest;

// Vell launched before with its sheets answered, its settings window opening on the Triggers pane, which the
// person goes through with the keyboard: the fourth Tab (past the sidebar's search field) reaches the pane's first
// control.
class VellTriggersPaneOnSimulatorTest : public VellOnSimulatorTest {
protected:
    explicit VellTriggersPaneOnSimulatorTest(std::string storedTriggers = {})
        : VellOnSimulatorTest([storedTriggers](const std::filesystem::path& configHome) {
              for (const char* seen : {"hasCompletedFirstLaunch", "hasSeenUpdateConsent", "hasSeenOnboarding"}) {
                  ASSERT_EQ(runDefaults(configHome, {"write", kDomain, seen, "-bool", "true"}).status, 0);
              }
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "LastSettingsPane", "Triggers"}).status, 0);
              if (!storedTriggers.empty()) {
                  ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "MenuBarItemTriggers", "-data",
                                                     test::defaultsData(storedTriggers)})
                                .status,
                            0);
              }
              grantScreenCapture(configHome);
          }) {}

    bool openSettings() {
        if (!waitUntilReadyAndHidden()) return false;
        EXPECT_EQ(simulator.run({"open", kDomain}).status, 0);
        return waitFor([&] { return test::settingsWindowIsKey(simulator.run({"windows"}).out); });
    }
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

    static constexpr char kTab[] = "48";
    static constexpr char kSpace[] = "49";
    static constexpr char kReturn[] = "36";
    static constexpr int kTabsToFirstControl = 4;
};

TEST_F(VellTriggersPaneOnSimulatorTest, AnAddedTriggerNamedInItsRowIsStoredWithTheDefaultCondition) {
    ASSERT_TRUE(openSettings()) << simulator.run({"windows"}).out;

    // With no trigger, "Add Trigger" is the pane's only control.
    press(kTab, kTabsToFirstControl);
    press(kSpace);
    ASSERT_TRUE(waitFor([&] { return storedTriggers().size() == 1; })) << defaults({"read", kDomain, "MenuBarItemTriggers"}).out;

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
    ASSERT_TRUE(openSettings()) << simulator.run({"windows"}).out;
    std::optional<Rect> frame;
    ASSERT_TRUE(waitFor([&] { return (frame = test::settingsWindowFrame(simulator.run({"windows"}).out)).has_value(); }));
    // The first row's handle stands 229 points from the window's left edge and 240 below its top; the third row's
    // header 619 below it.
    test::ToolProcess drag("vell-sim", {"drag-pointer", point(frame->minX() + 229), point(frame->minY() + 240),
                                        point(frame->minX() + 400), point(frame->minY() + 619), "--steps", "20"},
                           {{"VELL_SIM_SOCKET", simulator.socket().string()}});
    ASSERT_EQ(drag.wait(), 0);
    EXPECT_TRUE(waitFor([&] { return storedNames() == std::vector<std::string>{"Second", "Third", "First"}; }))
        << storedTriggers().dump();
}

}  // namespace
}  // namespace vell
