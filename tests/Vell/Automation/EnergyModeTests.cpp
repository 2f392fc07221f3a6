#include "Platform/Coding/Json.h"
#include "Platform/PlatformBinding.h"
#include "Vell/Automation/EnergyMode.h"
#include "Vell/Automation/EnergyModeMonitor.h"
#include "Simulator/Protocol/CallNames.h"
#include "tests/Simulator/SimulatedMacFixture.h"

#include <gtest/gtest.h>

namespace vell::test {
namespace {

TEST(EnergyModeTests, EachModeCodesAsItsRawTextAndNoOtherTextDecodes) {
    // Three ways must agree for each mode: into JSON, back out of it, and from the raw text
    // without JSON.
    for (const EnergyMode mode : kAllEnergyModes) {
        const nlohmann::json coded = mode;
        EXPECT_EQ(coded, std::string(rawValue(mode)));
        EXPECT_EQ(coded.get<EnergyMode>(), mode);
        EXPECT_EQ(energyMode(rawValue(mode)), mode);
    }
    EXPECT_EQ(rawValue(EnergyMode::automatic), "automatic");
    // A capital letter, an unknown word, an empty text and values that are no text are refused
    // alike, with an exception and not with a default mode.
    for (const nlohmann::json& other : {nlohmann::json("Low"), nlohmann::json("turbo"), nlohmann::json(""),
                                        nlohmann::json(1), nlohmann::json(nullptr)}) {
        EXPECT_THROW(other.get<EnergyMode>(), nlohmann::json::type_error) << other.dump();
    }
    // Without JSON a failure is an empty optional instead of an exception. The trailing space is
    // not trimmed away.
    EXPECT_EQ(energyMode("high "), std::nullopt);
}

// A store whose power-management settings the test writes, and Low Power Mode as the test sets it.
class SettingsStandIn final : public DynamicStore, public ProcessPowerInfo {
public:
    // Empty means that the store has no such key, which differs from a key whose value is no
    // dictionary.
    std::optional<PlistValue> settings;
    bool lowPowerMode = false;
    // Looked at in connect() only, so a connection made earlier goes on reading.
    bool refusesConnections = false;

    std::unique_ptr<DynamicStoreConnection> connect(std::string_view) override {
        if (refusesConnections) return nullptr;
        return std::make_unique<Reader>(*this);
    }
    bool isLowPowerModeEnabled() override { return lowPowerMode; }
    ThermalState thermalState() override { return ThermalState::nominal; }
    Publisher<std::monostate> powerStateChanges() override { return never_.publisher(); }
    Publisher<std::monostate> thermalStateChanges() override { return never_.publisher(); }

private:
    struct Reader final : DynamicStoreConnection {
        explicit Reader(SettingsStandIn& store) : store(store) {}
        std::optional<PlistValue> copyValue(std::string_view key) override {
            // Any other key reads as missing, so a reader that asked for the wrong one would find
            // no settings.
            return key == EnergyModeMonitor::kSettingsKey ? store.settings : std::nullopt;
        }
        std::optional<Subscription> watchKeys(std::vector<std::string>,
                                              std::function<void(const std::vector<std::string>&)>) override {
            return std::nullopt;
        }
        // A reference and not a copy, so that a connection the readers have kept sees what the
        // test writes to the settings later.
        SettingsStandIn& store;
    };

    // Nothing is sent through this subject, so the power and thermal publishers stay silent.
    PassthroughSubject<std::monostate> never_;
};

// The readers keep their connection for the bound platform, which each test binds afresh.
class EnergyModeReadingTest : public sim::test::SimulatedMacTest {
protected:
    // Declared before the binding and so destroyed after it, because the connection kept for the
    // binding refers to this object.
    SettingsStandIn standIn;
    PlatformBinding binding{platform};
};

TEST_F(EnergyModeReadingTest, TheModeIsLowUnderLowPowerModeHighForAHighPowerModeOf1AndElseAutomatic) {
    // Low Power Mode is decided first, so a HighPowerMode of 1 beneath it still reads low.
    // Otherwise the value must be a number whose whole part is 1: 1.5 is cut to 1 and reads high,
    // while 2, the text "1" and the truth value true all read automatic.
    const struct {
        const char* name;
        std::optional<PlistValue> settings;
        bool lowPowerMode;
        EnergyMode expected;
    } cases[] = {
        {"high power mode on", PlistDictionary{{"HighPowerMode", 1}}, false, EnergyMode::high},
        {"Low Power Mode wins", PlistDictionary{{"HighPowerMode", 1}}, true, EnergyMode::low},
        {"Low Power Mode without settings", std::nullopt, true, EnergyMode::low},
        {"high power mode off", PlistDictionary{{"HighPowerMode", 0}}, false, EnergyMode::automatic},
        {"another number", PlistDictionary{{"HighPowerMode", 2}}, false, EnergyMode::automatic},
        {"a real whose whole part is 1", PlistDictionary{{"HighPowerMode", 1.5}}, false, EnergyMode::high},
        {"the digit as text", PlistDictionary{{"HighPowerMode", "1"}}, false, EnergyMode::automatic},
        {"a truth value", PlistDictionary{{"HighPowerMode", true}}, false, EnergyMode::automatic},
        {"no such key", PlistDictionary{{"LowPowerMode", 0}}, false, EnergyMode::automatic},
        {"settings that are no dictionary", PlistValue(1), false, EnergyMode::automatic},
        {"no settings", std::nullopt, false, EnergyMode::automatic},
    };
    for (const auto& testCase : cases) {
        // All rounds share one binding and so one kept connection. The new settings count only
        // because each call reads them again.
        standIn.settings = testCase.settings;
        standIn.lowPowerMode = testCase.lowPowerMode;
        EXPECT_EQ(EnergyModeMonitor::currentMode(standIn, standIn), testCase.expected) << testCase.name;
    }
}

TEST_F(EnergyModeReadingTest, ARefusedReadConnectionReadsNoSettingsForTheRestOfTheBinding) {
    // This must be set before the first reading, since that is when the connection is made.
    standIn.refusesConnections = true;
    standIn.settings = PlistDictionary{{"HighPowerMode", 1}};
    EXPECT_EQ(EnergyModeMonitor::readCurrentSettings(standIn), std::nullopt);
    // A connection would succeed from here on, yet the HighPowerMode of 1 stays unseen and the
    // mode falls back to automatic.
    standIn.refusesConnections = false;
    EXPECT_EQ(EnergyModeMonitor::currentMode(standIn, standIn), EnergyMode::automatic) << "made once, not again";
    EXPECT_FALSE(EnergyModeMonitor::supportsHighPowerMode(standIn));
}

TEST_F(EnergyModeReadingTest, HighPowerModeSupportIsWorkedOutOnceForEachBinding) {
    standIn.settings = PlistDictionary{{"LowPowerMode", 0}};
    EXPECT_FALSE(EnergyModeMonitor::supportsHighPowerMode(standIn));
    // The key is there now, so a first question in a new binding would find support. The unchanged
    // answer shows that it was not worked out again.
    standIn.settings = PlistDictionary{{"LowPowerMode", 0}, {"HighPowerMode", 0}};
    EXPECT_FALSE(EnergyModeMonitor::supportsHighPowerMode(standIn)) << "kept for the rest of the binding";
    EXPECT_EQ(*EnergyModeMonitor::readCurrentSettings(standIn), (PlistDictionary{{"LowPowerMode", 0}, {"HighPowerMode", 0}}))
        << "the settings themselves are read afresh";
}

// Another binding, another simulated Mac: one whose settings name a high power mode from the start.
TEST_F(EnergyModeReadingTest, ASimulatedMacWithAHighPowerModeSupportsItWhateverItsValue) {
    // Asked while the mode still reads automatic, so support does not depend on high power mode
    // being switched on.
    EXPECT_TRUE(EnergyModeMonitor::supportsHighPowerMode(platform.dynamicStore()));
    EXPECT_EQ(EnergyModeMonitor::currentMode(platform.dynamicStore(), platform.processPowerInfo()), EnergyMode::automatic);
    ASSERT_TRUE(vell.call(sim::callNames::control::setEnergyMode, {{"energyMode", "high"}}).ok());
    EXPECT_EQ(EnergyModeMonitor::currentMode(platform.dynamicStore(), platform.processPowerInfo()), EnergyMode::high);
    ASSERT_TRUE(vell.call(sim::callNames::control::setEnergyMode, {{"energyMode", "low"}}).ok());
    EXPECT_EQ(EnergyModeMonitor::currentMode(platform.dynamicStore(), platform.processPowerInfo()), EnergyMode::low);
    // The four readings above share this connection, and no monitor was started that would have
    // added an observing one.
    EXPECT_EQ(world.storeConnections(), std::vector<std::string>{"com.dravik.Vell.energyModeRead"})
        << "one read connection for the binding";
}

}  // namespace
}  // namespace vell::test
