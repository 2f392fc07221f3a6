#include "Vell/Automation/FeatureFlags/TriggerFeature.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vell {
namespace {

// A feature is known by its raw text alone: every case comes back from it, and no two share one.
TEST(TriggerFeatureTest, EveryFeatureComesBackFromItsRawTextAndIsIdentifiedByIt) {
    std::set<std::string_view> rawValues;
    for (const TriggerFeature feature : kAllTriggerFeatures) {
        SCOPED_TRACE(std::string(rawValue(feature)));
        EXPECT_EQ(triggerFeature(rawValue(feature)), feature);
        EXPECT_EQ(id(feature), rawValue(feature));
        EXPECT_FALSE(title(feature).empty());
        EXPECT_FALSE(summary(feature).empty());
        rawValues.insert(rawValue(feature));
    }
    EXPECT_EQ(rawValues.size(), kAllTriggerFeatures.size());
}

// The energy mode is stored under the name it had when it was only the low-power mode.
TEST(TriggerFeatureTest, TheEnergyModeGoesByItsOldName) {
    EXPECT_EQ(rawValue(TriggerFeature::energyMode), "lowPowerMode");
    EXPECT_EQ(triggerFeature("lowPowerMode"), TriggerFeature::energyMode);
    EXPECT_EQ(title(TriggerFeature::energyMode), "Energy Mode");
    for (const char* text : {"energyMode", "", "Network", "network "}) {
        EXPECT_EQ(triggerFeature(text), std::nullopt) << text;
    }
}

}  // namespace
}  // namespace vell
