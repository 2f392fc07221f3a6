/*
 * Checks how the general settings load from the defaults, write changes back and take changes from
 * outside. Values are stored raw first, then a settings object is built over the same defaults and
 * loaded, and the tests compare its values with the keys written and the lines logged. Loading
 * replaces a default with a stored value only where that value has a usable kind and range. The
 * icon has rules of its own: stored data that cannot be read is kept until a new icon is chosen.
 */
#include "Vell/Settings/GeneralSettings.h"
#include "Vell/Vocabulary/ControlItemImageCoding.h"
#include "tests/Vell/Settings/SettingsModelFixture.h"

namespace vell {
namespace {

using ImageSetName = ControlItemImageSet::Name;

// Has one image given as data and one as a symbol. The tests encode and compare it but do not draw
// it, so the bytes need not form a whole picture.
const ControlItemImageSet kCustomIcon{ImageSetName::custom, ControlItemImage::data({0x89, 'P', 'N', 'G'}),
                                      ControlItemImage::symbol("eye")};

class GeneralSettingsTest : public test::SettingsModelTest {
protected:
    // Destroys the earlier settings object before it builds the new one over the same defaults,
    // which is how a restart is played. References to the earlier object must not be used after
    // that.
    GeneralSettings& makeSettings() { return settings.emplace(notifications, modelDefaults()); }
    GeneralSettings& loadSettings() {
        makeSettings().loadInitialState();
        return *settings;
    }
    // Stores the text's bytes as they are, without the encoder, so that a test can store forms the
    // encoder would not produce.
    void storeIcon(const std::string& json) {
        modelDefaults().set("ZelIcon", PlistData(json.begin(), json.end()));
    }

    // Declared before the settings, so it is destroyed after them and still listens while they go
    // away.
    test::CategoryLogLines logged{"GeneralSettings"};
    std::optional<GeneralSettings> settings;
};

TEST_F(GeneralSettingsTest, AnEmptyDomainLoadsNothingAndWritesNothing) {
    GeneralSettings& general = loadSettings();
    // Defaults that were merely assumed must not be stored, or they would look like choices the
    // person had made.
    EXPECT_TRUE(writtenKeys().empty());
    EXPECT_EQ(general.zelIcon.get(), Defaults::defaultZelIconSet());
    EXPECT_EQ(general.lastCustomZelIcon.get(), std::nullopt);
    EXPECT_EQ(general.rehideInterval.get(), 15.0);
    EXPECT_TRUE(logged.sinceLastLook().empty());
}

// Covers numbers outside an enumeration (7 and -1), text for a switch or an interval, and 2 for a
// switch, which takes no number but 0 or 1. Nothing is written either, so the odd values stay
// stored as they were.
TEST_F(GeneralSettingsTest, StoredValuesOfTheWrongKindOrRangeKeepTheDefaultsSilently) {
    seed("ZelBarLocation", "-int", "7");
    seed("RehideStrategy", "-int", "-1");
    // ShowOnClick is on by default, so reading this text as "off" would show up in the check
    // below.
    seed("ShowOnClick", "-string", "no");
    seed("ShowOnScroll", "-int", "2");
    seed("TempShowInterval", "-string", "3");
    GeneralSettings& general = loadSettings();
    EXPECT_EQ(general.zelBarLocation.get(), ZelBarLocation::dynamic);
    EXPECT_EQ(general.rehideStrategy.get(), RehideStrategy::smart);
    EXPECT_TRUE(general.showOnClick.get());
    EXPECT_TRUE(general.showOnScroll.get());
    EXPECT_EQ(general.tempShowInterval.get(), 0.0);
    EXPECT_TRUE(writtenKeys().empty());
    EXPECT_TRUE(logged.sinceLastLook().empty());
}

// A number of another kind is accepted if its value fits: the integer 30 becomes a real, the real
// 4 an integer, and the integer 1 a boolean. Writing back after loading is what changes the stored
// kind.
TEST_F(GeneralSettingsTest, LoadedValuesAreWrittenBackWithTheirOwnTypes) {
    seed("RehideInterval", "-int", "30");
    seed("ZelBarLocation", "-float", "4");
    // 3 is past the last strategy, 2, so it is not loaded, and its key is missing from the written
    // ones.
    seed("RehideStrategy", "-int", "3");
    seed("ShowOnHover", "-int", "1");
    GeneralSettings& general = loadSettings();
    EXPECT_EQ(general.rehideInterval.get(), 30.0);
    EXPECT_EQ(general.zelBarLocation.get(), ZelBarLocation::rightAligned);
    EXPECT_TRUE(general.showOnHover.get());
    EXPECT_EQ(writtenKeys(), (std::vector<std::string>{"ShowOnHover", "RehideInterval", "ZelBarLocation"}));
    EXPECT_EQ(storedKind("RehideInterval"), PlistKind::real);
    EXPECT_EQ(storedKind("ZelBarLocation"), PlistKind::integer);
    EXPECT_EQ(storedKind("ShowOnHover"), PlistKind::boolean);
    EXPECT_EQ(read("RehideInterval"), "30");
}

TEST_F(GeneralSettingsTest, AnEqualAssignmentNotifiesNoObserverAndWritesNothing) {
    GeneralSettings& general = loadSettings();
    // Observing does not deliver the current value, so the list stays empty until a value really
    // changes.
    test::ObservedValues<bool> hover(general.showOnHover.observable());
    // Off is already the default, which makes this an assignment of an equal value.
    general.showOnHover.set(false);
    EXPECT_TRUE(hover.values().empty());
    EXPECT_TRUE(writtenKeys().empty());
    general.showOnHover.set(true);
    EXPECT_EQ(hover.values(), std::vector<bool>{true});
    EXPECT_EQ(writtenKeys(), std::vector<std::string>{"ShowOnHover"});
}

TEST_F(GeneralSettingsTest, ACustomIconIsRememberedForThisRunOnly) {
    GeneralSettings& general = loadSettings();
    general.zelIcon.set(kCustomIcon);
    // Going back to the default set must not forget the custom icon, which can then be offered
    // again during this run.
    general.zelIcon.set(Defaults::defaultZelIconSet());
    EXPECT_EQ(general.lastCustomZelIcon.get(), kCustomIcon);

    // From here `general` refers to a destroyed object. The stored icon is the default set by now,
    // so there is no custom icon left to remember.
    GeneralSettings& restarted = loadSettings();
    EXPECT_EQ(restarted.zelIcon.get(), Defaults::defaultZelIconSet());
    EXPECT_EQ(restarted.lastCustomZelIcon.get(), std::nullopt);
}

TEST_F(GeneralSettingsTest, AStoredCustomIconLoadsAsTheIconAndTheLastCustomOne) {
    modelDefaults().set("ZelIcon", encodeControlItemImageSet(kCustomIcon));
    GeneralSettings& general = loadSettings();
    EXPECT_EQ(general.zelIcon.get(), kCustomIcon);
    EXPECT_EQ(general.lastCustomZelIcon.get(), kCustomIcon);
}

// Once built-in names were stored as objects, an icon stored before no longer read and the default set took its place.
TEST_F(GeneralSettingsTest, AnIconStoredWithTheBuiltInNameAsTextIsThePersonsChoice) {
    // The name of the built-in image stands directly under "_0" as text here, and not inside an
    // object of its own.
    storeIcon(R"({"name":"Custom","hidden":{"builtin":{"_0":"chevronLarge"}},"visible":{"builtin":{"_0":"chevronSmall"}}})");
    GeneralSettings& general = loadSettings();
    const ControlItemImageSet chosen{ImageSetName::custom, ControlItemImage::builtin(ControlItemImage::ImageBuiltinName::chevronLarge),
                                     ControlItemImage::builtin(ControlItemImage::ImageBuiltinName::chevronSmall)};
    EXPECT_EQ(general.zelIcon.get(), chosen);
    EXPECT_EQ(general.lastCustomZelIcon.get(), chosen);
    EXPECT_TRUE(logged.sinceLastLook().empty());
}

TEST_F(GeneralSettingsTest, UndecodableIconDataLogsItsErrorAndKeepsTheDefaultAndTheData) {
    // The hidden image names two kinds at once and the visible one none, where exactly one is
    // expected.
    const std::string stored = R"({"name":"Custom","hidden":{"symbol":{"_0":"a"},"catalog":{"_0":"b"}},"visible":{}})";
    storeIcon(stored);
    GeneralSettings& general = loadSettings();
    EXPECT_EQ(general.zelIcon.get(), Defaults::defaultZelIconSet());
    const auto lines = logged.sinceLastLook();
    ASSERT_EQ(lines.size(), 1u);
    // The line is checked in pieces: its start, the word before the colon and the reason from the
    // decoder. The wording between them is left open.
    EXPECT_TRUE(lines[0].starts_with("ERROR Error decoding ")) << lines[0];
    EXPECT_NE(lines[0].find(" icon: "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("Invalid number of keys found, expected one."), std::string::npos) << lines[0];
    EXPECT_EQ(modelDefaults().dataValue("ZelIcon"), PlistData(stored.begin(), stored.end()));

    // Flips an unrelated setting, which is written. The icon's default is in memory at this point
    // and must not be written along with it over the data that could not be read.
    general.showOnHover.set(!general.showOnHover.get());
    EXPECT_EQ(modelDefaults().dataValue("ZelIcon"), PlistData(stored.begin(), stored.end()))
        << "no other change writes the default over it";
    general.zelIcon.set(kCustomIcon);
    EXPECT_EQ(modelDefaults().dataValue("ZelIcon"), encodeControlItemImageSet(kCustomIcon)) << "the person chose anew";
}

TEST_F(GeneralSettingsTest, AnIconJSONCannotHoldIsLoggedAndTheStoredDataStays) {
    GeneralSettings& general = loadSettings();
    general.zelIcon.set(kCustomIcon);
    const auto before = modelDefaults().dataValue("ZelIcon");
    // The byte ff cannot occur in UTF-8, and JSON text has to be UTF-8, so encoding this symbol
    // name fails.
    const ControlItemImageSet unencodable{ImageSetName::custom, ControlItemImage::symbol("\xff"),
                                          ControlItemImage::symbol("eye")};
    general.zelIcon.set(unencodable);
    // The running application takes the new icon even though it cannot be stored; a restart would
    // bring back the one stored before.
    EXPECT_EQ(general.zelIcon.get(), unencodable);
    EXPECT_EQ(modelDefaults().dataValue("ZelIcon"), before);
    const auto lines = logged.sinceLastLook();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("ERROR Error encoding ")) << lines[0];
    EXPECT_NE(lines[0].find(" icon: "), std::string::npos) << lines[0];
}

TEST_F(GeneralSettingsTest, OutsideChangesAreLoggedAndReachOnlyTheListedKeys) {
    GeneralSettings& general = loadSettings();
    general.subscribeToExternalChanges();

    // Two changes of the five take effect. The others fail for different reasons: 5 is no
    // strategy, simpleMode is not among the keys open to outside changes, and a number is no value
    // for showOnClick. All five are logged, because the line is written whether or not the change
    // is used.
    announce({{"key", "rehideStrategy"}, {"rawEnumValue", 2}});
    announce({{"key", "rehideStrategy"}, {"rawEnumValue", 5}});
    announce({{"key", "simpleMode"}, {"value", true}});
    announce({{"key", "showOnClick"}, {"doubleValue", 15.0}});
    announce({{"key", "rehideInterval"}, {"doubleValue", 0.1}});
    EXPECT_EQ(logged.sinceLastLook(), (std::vector<std::string>{
                                          "DEBUG GeneralSettings: Received external change for rehideStrategy = 2",
                                          "DEBUG GeneralSettings: Received external change for rehideStrategy = 5",
                                          "DEBUG GeneralSettings: Received external change for simpleMode = true",
                                          "DEBUG GeneralSettings: Received external change for showOnClick = 15.0",
                                          "DEBUG GeneralSettings: Received external change for rehideInterval = 0.1",
                                      }));
    EXPECT_EQ(general.rehideStrategy.get(), RehideStrategy::focusedApp);
    EXPECT_EQ(read("RehideStrategy"), "2");
    EXPECT_FALSE(general.simpleMode.get());
    EXPECT_TRUE(general.showOnClick.get());
    // The interval is taken as it comes, with no lower bound applied to 0.1.
    EXPECT_EQ(general.rehideInterval.get(), 0.1);
    EXPECT_EQ(writtenKeys(), (std::vector<std::string>{"RehideStrategy", "RehideInterval"}));
}

// A strategy may be given by name or by its digit, and focusedApp also with an underscore.
// Capitals are not forgiven, and 3 lies past the last strategy.
TEST_F(GeneralSettingsTest, ARehideStrategyIsReadFromURLTextExactly) {
    const std::pair<const char*, std::optional<RehideStrategy>> cases[] = {
        {"smart", RehideStrategy::smart},          {"0", RehideStrategy::smart},
        {"timed", RehideStrategy::timed},          {"1", RehideStrategy::timed},
        {"focusedApp", RehideStrategy::focusedApp}, {"focused_app", RehideStrategy::focusedApp},
        {"2", RehideStrategy::focusedApp},         {"Smart", std::nullopt},
        {"3", std::nullopt},                       {"", std::nullopt},
    };
    for (const auto& [text, strategy] : cases) EXPECT_EQ(rehideStrategyFromURI(text), strategy) << text;
}

}  // namespace
}  // namespace vell
