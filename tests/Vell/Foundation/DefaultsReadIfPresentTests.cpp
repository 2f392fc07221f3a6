/*
 * Checks reading a setting into a variable that already holds its initial value. Each test writes
 * values to a UserDefaults store by their stored text and reads them back through a Defaults::Key.
 * A true result goes with a replaced variable; a false one goes with a variable left as it was,
 * which is why the tests check both.
 */
#include "Vell/Foundation/Defaults.h"

#include "tests/Support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace vell {
namespace {

using Defaults::Key;

class ReadIfPresentTest : public ::testing::Test {
protected:
    // Declared before the store because members are built in order and destroyed in reverse: the
    // temporary home is there before the store is opened and outlasts it.
    test::TemporaryHome home{"read-if-present"};
    UserDefaults store{"com.dravik.Vell.tests"};
};

TEST_F(ReadIfPresentTest, APresentValueOfTheRightTypeReplacesTheInitialValue) {
    store.set("ShowOnClick", false);
    store.set("RehideInterval", 30.5);
    store.set("TempShowInterval", 20);
    store.set("LastSettingsPane", "automation");
    bool showOnClick = true;
    double rehideInterval = 15;
    double tempShowInterval = 15;
    std::string lastPane = "general";
    EXPECT_TRUE(Defaults::readIfPresent(Key::showOnClick, showOnClick, store));
    EXPECT_TRUE(Defaults::readIfPresent(Key::rehideInterval, rehideInterval, store));
    EXPECT_TRUE(Defaults::readIfPresent(Key::tempShowInterval, tempShowInterval, store)) << "an integer read as a real";
    EXPECT_TRUE(Defaults::readIfPresent(Key::lastSettingsPane, lastPane, store));
    EXPECT_FALSE(showOnClick);
    EXPECT_EQ(rehideInterval, 30.5);
    EXPECT_EQ(tempShowInterval, 20);
    EXPECT_EQ(lastPane, "automation");
}

TEST_F(ReadIfPresentTest, AnAbsentOrMistypedValueKeepsTheInitialValue) {
    store.set("ShowOnClick", "yes");
    // A boolean must not pass for the number 1, just as the text "yes" above must not pass for
    // true.
    store.set("RehideInterval", true);
    store.set("IconRefreshInterval", 2.5);
    bool showOnClick = true;
    double rehideInterval = 15;
    std::int64_t iconRefreshInterval = 1;
    // Nothing is stored for this key, so it covers absence; the three above cover a wrong type.
    bool showOnHover = true;
    EXPECT_FALSE(Defaults::readIfPresent(Key::showOnClick, showOnClick, store));
    EXPECT_FALSE(Defaults::readIfPresent(Key::rehideInterval, rehideInterval, store));
    EXPECT_FALSE(Defaults::readIfPresent(Key::iconRefreshInterval, iconRefreshInterval, store)) << "a fraction is no integer";
    EXPECT_FALSE(Defaults::readIfPresent(Key::showOnHover, showOnHover, store));
    EXPECT_TRUE(showOnClick);
    EXPECT_EQ(rehideInterval, 15);
    EXPECT_EQ(iconRefreshInterval, 1);
    EXPECT_TRUE(showOnHover);
}

TEST_F(ReadIfPresentTest, AModelsOwnConversionDecidesWhatIsOfItsType) {
    enum class RehideStrategy { smart, timed, focusedApp };
    const auto strategy = [](const PlistValue& value) -> std::optional<RehideStrategy> {
        const auto raw = asInteger(value);
        // The range is checked before the cast, so 7 yields nullopt and leaves the variable at
        // smart, while 1 becomes timed.
        if (!raw || *raw < 0 || *raw > 2) return std::nullopt;
        return static_cast<RehideStrategy>(*raw);
    };
    RehideStrategy rehide = RehideStrategy::smart;
    store.set("RehideStrategy", 7);
    EXPECT_FALSE(Defaults::readIfPresent(Key::rehideStrategy, rehide, strategy, store));
    EXPECT_EQ(rehide, RehideStrategy::smart);
    store.set("RehideStrategy", 1);
    EXPECT_TRUE(Defaults::readIfPresent(Key::rehideStrategy, rehide, strategy, store));
    EXPECT_EQ(rehide, RehideStrategy::timed);
}

TEST_F(ReadIfPresentTest, ObjectAnswersWhatIsStoredUnderTheKeysText) {
    EXPECT_EQ(Defaults::object(Key::hasCompletedFirstLaunch, store), std::nullopt);
    store.set("hasCompletedFirstLaunch", true);
    // A second entry differing only in its first letter holds the opposite value, so reading true
    // proves that the key's exact text was used.
    store.set("HasCompletedFirstLaunch", false);
    EXPECT_EQ(Defaults::object(Key::hasCompletedFirstLaunch, store), PlistValue(true));
}

}  // namespace
}  // namespace vell
