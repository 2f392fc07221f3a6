/*
 * Tests the advanced settings model over a defaults domain: what a load takes from stored values,
 * what it writes back, and what later changes send to observers, the store, the diagnostic logger
 * and the resync callback. Tests seed the domain first and then load, because the load is what
 * reads it. The fixture owns a logger writing to a temporary folder and a resync counter, both of
 * which outlive any one model, so a test can replace the model and compare. Interval normalising,
 * section name decoding and the rotation policy are also called directly as static functions.
 */
#include "Vell/Settings/AdvancedSettings.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Vell/Settings/SettingsModelFixture.h"

#include <cmath>
#include <functional>
#include <limits>
#include <set>

namespace vell {
namespace {

using Name = MenuBarSectionName;

// A separate coroutine, so the lambda that counts is an ordinary function: the count rises on the
// call itself, whether or not the returned task is ever run.
Task<void> nothingToSync() { co_return; }

// The advanced settings over their own diagnostic logger, with each request to resynchronise the item service's
// logging counted.
class AdvancedSettingsTest : public test::SettingsModelTest {
protected:
    // The resync tasks still queued run before the loop goes.
    ~AdvancedSettingsTest() override {
        time.runUntilIdle();
        // Members are still alive while this body runs, so logging stops before the log folder is
        // removed.
        logger->setEnabled(false);
    }

    AdvancedSettings::LoggingResync countingResync() {
        // The counter is captured as a shared pointer by value, so a copy of the callback keeps it
        // alive independently of the fixture.
        return [resyncs = resyncs] {
            ++*resyncs;
            return nothingToSync();
        };
    }
    // Calling this again destroys the previous model first, so references into that one must not
    // be used afterwards. The domain, the logger and the counter carry over to the new model.
    AdvancedSettings& makeSettings() { return settings.emplace(notifications, countingResync(), modelDefaults(), logger); }

    // Returns with the queue drained, so work the load left on the loop is done before a test
    // looks at the options.
    AdvancedSettings& loadSettings() {
        makeSettings().loadInitialState();
        time.runUntilIdle();
        return *settings;
    }
    // Drains the queue before reading, so requests made from queued tasks are counted too. The
    // count is a running total over the whole test.
    int resyncCount() {
        time.runUntilIdle();
        return *resyncs;
    }

    // Declared before the logger, which needs its path. Destruction runs in reverse: the model
    // goes first, then the counter, the logger and the folder.
    test::TemporaryFolder logFolder{"AdvancedSettingsTest"};
    std::shared_ptr<DiagnosticLogger> logger =
        DiagnosticLogger::create({.processName = "Vell", .logDirectory = logFolder.path()});
    std::shared_ptr<int> resyncs = std::make_shared<int>(0);
    std::optional<AdvancedSettings> settings;
};

TEST_F(AdvancedSettingsTest, AnEmptyDomainEndsTheLoadWithExactlyTheTwoOptionClickKeys) {
    AdvancedSettings& advanced = makeSettings();
    // Attached between building and loading, which is why this test does not use loadSettings().
    // The load must then publish exactly one value.
    test::ObservedValues<bool> optionClick(advanced.useOptionClickToShowAlwaysHiddenSection.observable());
    advanced.loadInitialState();

    const std::set<std::string> optionClickKeys = {"UseDoubleClickToShowAlwaysHiddenSection",
                                                   "UseOptionClickToShowAlwaysHiddenSection"};
    EXPECT_EQ(std::set<std::string>(writtenKeys().begin(), writtenKeys().end()), optionClickKeys);
    // Looks at the domain itself as well as the recorded writes: the other options keep their
    // built-in values in memory without storing them.
    const auto stored = modelDefaults().keys();
    EXPECT_EQ(std::set<std::string>(stored.begin(), stored.end()), optionClickKeys);
    // Reading gives text, in which true appears as 1, so the kind of the stored value is checked
    // separately.
    EXPECT_EQ(read("UseOptionClickToShowAlwaysHiddenSection"), "1");
    EXPECT_EQ(storedKind("UseDoubleClickToShowAlwaysHiddenSection"), PlistKind::boolean);
    EXPECT_TRUE(advanced.useOptionClickToShowAlwaysHiddenSection.get());
    EXPECT_TRUE(advanced.useDoubleClickToShowAlwaysHiddenSection.get());
    EXPECT_EQ(optionClick.values(), std::vector<bool>{true});
    EXPECT_EQ(advanced.iconRefreshInterval.get(), 0.25);
    EXPECT_EQ(advanced.searchSectionOrder.get(), (std::vector<Name>{Name::visible, Name::hidden, Name::alwaysHidden}));
    EXPECT_EQ(resyncCount(), 0);
}

// A key that is present counts as set even when its value is unusable: "sometimes" loads as false,
// not as the true an absent key gets, and the text is not overwritten.
TEST_F(AdvancedSettingsTest, AStoredOptionClickValueOfAnyKindIsLeftAlone) {
    seed("UseOptionClickToShowAlwaysHiddenSection", "-bool", "false");
    seed("UseDoubleClickToShowAlwaysHiddenSection", "-string", "sometimes");
    AdvancedSettings& advanced = loadSettings();

    EXPECT_FALSE(advanced.useOptionClickToShowAlwaysHiddenSection.get());
    EXPECT_FALSE(advanced.useDoubleClickToShowAlwaysHiddenSection.get()) << "text is no Boolean";
    EXPECT_TRUE(writtenKeys().empty());
    EXPECT_EQ(read("UseDoubleClickToShowAlwaysHiddenSection"), "sometimes");
}

TEST_F(AdvancedSettingsTest, StoredValuesLoadOnlyWhenOfTheirKind) {
    // Each case's check answers whether the option took the stored value.
    struct Case {
        const char* key;
        const char* type;
        const char* value;
        bool taken;
        std::function<bool(const AdvancedSettings&)> tookIt;
    };
    // True when the option is off, whatever the name suggests. The option is on by default, so a
    // stored 0 that is taken gives true, and a refused 2 gives false.
    const auto hidesMenus = [](const AdvancedSettings& advanced) { return !advanced.hideApplicationMenus.get(); };
    const auto rotatesDaily = [](const AdvancedSettings& advanced) {
        return advanced.diagnosticLogRotationInterval.get() == LogRotationInterval::daily;
    };
    const auto hasChevrons = [](const AdvancedSettings& advanced) {
        return advanced.sectionDividerStyle.get() == SectionDividerStyle::chevron;
    };
    const Case cases[] = {
        // A number 0 or 1 is a Boolean; no other is.
        {"EnableAlwaysHiddenSection", "-int", "1", true, [](const auto& advanced) { return advanced.enableAlwaysHiddenSection.get(); }},
        {"HideApplicationMenus", "-int", "0", true, hidesMenus},
        {"HideApplicationMenus", "-int", "2", false, hidesMenus},
        // Integers are exact reals and whole reals exact integers; text is neither.
        {"ShowOnHoverDelay", "-int", "2", true, [](const auto& advanced) { return advanced.showOnHoverDelay.get() == 2; }},
        {"TooltipDelay", "-string", "0.9", false, [](const auto& advanced) { return advanced.tooltipDelay.get() == 0.9; }},
        {"DiagnosticLogMaxSizeMB", "-float", "20", true, [](const auto& advanced) { return advanced.diagnosticLogMaxSizeMB.get() == 20; }},
        {"DiagnosticLogRetentionDays", "-float", "2.5", false,
         [](const auto& advanced) { return advanced.diagnosticLogRetentionDays.get() != 2; }},
        // Enumerations by their exact raw values.
        {"DiagnosticLogRotationInterval", "-string", "daily", true, rotatesDaily},
        {"DiagnosticLogRotationInterval", "-string", "Daily", false, rotatesDaily},
        {"SectionDividerStyle", "-int", "1", true, hasChevrons},
        {"SectionDividerStyle", "-int", "2", false, hasChevrons},
        {"SectionDividerStyle", "-string", "chevron", false, hasChevrons},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.key) + " " + testCase.type + " " + testCase.value);
        // Without this, keys seeded or written for an earlier row would still be stored when the
        // next one loads.
        standardDefaults.empty();
        seed(testCase.key, testCase.type, testCase.value);
        EXPECT_EQ(testCase.tookIt(loadSettings()), testCase.taken);
        EXPECT_EQ(read(testCase.key), testCase.value) << "what was stored is still stored";
    }
}

// A positive interval becomes one over a whole number from 1 to 30: 1 / 0.3 is about 3.33, rounds
// to 3 and gives 1/3; 0.02 would give 50 and is held at 30; 0.7 gives about 1.43, hence 1.
// Negative values become 0.
TEST_F(AdvancedSettingsTest, TheIconRefreshIntervalLoadsNormalisedAndIsWrittenBackSo) {
    const std::pair<const char*, double> cases[] = {{"0.3", 1.0 / 3}, {"0.02", 1.0 / 30}, {"0.7", 1.0}, {"5", 1.0},
                                                    {"-1", 0.0},      {"0", 0.0},          {"0.25", 0.25}};
    for (const auto& [stored, loaded] : cases) {
        SCOPED_TRACE(stored);
        standardDefaults.empty();
        seed("IconRefreshInterval", "-float", stored);
        EXPECT_EQ(loadSettings().iconRefreshInterval.get(), loaded);
        EXPECT_EQ(modelDefaults().value("IconRefreshInterval"), PlistValue(loaded));
    }
}

TEST_F(AdvancedSettingsTest, NormalisingGivesZeroOneOrAWholeFractionAndIsStable) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // 1 / 0.15 is about 6.67 and rounds to 7; two thirds gives 1.5 and rounds up to 2, hence 0.5,
    // while 0.68 gives about 1.47 and rounds down to 1. Infinity ends at the upper limit of 1, and
    // not a number counts as 0.
    const std::pair<double, double> cases[] = {{0.1, 0.1},     {0.15, 1.0 / 7}, {2.0 / 3, 0.5},    {0.68, 1.0},
                                               {infinity, 1.0}, {nan, 0.0},      {0.001, 1.0 / 30}, {-0.5, 0.0}};
    for (const auto& [value, normal] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(AdvancedSettings::normalizedIconRefreshInterval(value), normal);
        // The normalised value is written back and normalised again at the next load, so a second
        // pass must return exactly the same double or the setting would drift.
        EXPECT_EQ(AdvancedSettings::normalizedIconRefreshInterval(normal), normal);
    }
}

TEST_F(AdvancedSettingsTest, TheSearchOrderIsRepairedAndWrittenBackWhenItDiffersFromTheDefault) {
    EXPECT_EQ(AdvancedSettings::decodeSectionNames({}), (std::vector<Name>{Name::visible, Name::hidden, Name::alwaysHidden}));
    // Names match by exact case, so "Hidden" is dropped, as is the repeated name. The sections not
    // named then follow in the default order: visible, hidden.
    EXPECT_EQ(AdvancedSettings::decodeSectionNames({"alwaysHidden", "Hidden", "alwaysHidden"}),
              (std::vector<Name>{Name::alwaysHidden, Name::visible, Name::hidden}));

    const test::ToolResult stored = test::runTool("defaults", {"write", domain(), "SearchSectionOrder", "-array", "hidden"});
    ASSERT_EQ(stored.status, 0) << stored.err;
    AdvancedSettings& advanced = loadSettings();
    EXPECT_EQ(advanced.searchSectionOrder.get(), (std::vector<Name>{Name::hidden, Name::visible, Name::alwaysHidden}));
    // One stored name became three, and the completed list replaced it in the domain.
    EXPECT_EQ(read("SearchSectionOrder"), "(\n    hidden,\n    visible,\n    alwaysHidden\n)");
}

// The unknown name is dropped and the two absent sections are appended, which yields the default
// order. The write depends on the result differing from the default, not from what was stored, so
// the stored array stays as it is.
TEST_F(AdvancedSettingsTest, TheDefaultSearchOrderIsNotWrittenBack) {
    const test::ToolResult stored =
        test::runTool("defaults", {"write", domain(), "SearchSectionOrder", "-array", "visible", "bogus"});
    ASSERT_EQ(stored.status, 0) << stored.err;
    loadSettings();
    EXPECT_EQ(std::ranges::count(writtenKeys(), "SearchSectionOrder"), 0);
}

TEST_F(AdvancedSettingsTest, AnEqualAssignmentIsSilentAndAChangeNotifiesThenWritesItsType) {
    AdvancedSettings& advanced = loadSettings();
    test::ObservedValues<double> hoverDelays(advanced.showOnHoverDelay.observable());
    // The load over an empty domain has already written the option-click keys, so silence is
    // measured against this count and not against zero.
    const std::size_t writesBefore = writtenKeys().size();

    // Equals the built-in delay, which the option holds after loading an empty domain.
    advanced.showOnHoverDelay.set(0.2);
    EXPECT_TRUE(hoverDelays.values().empty());
    EXPECT_EQ(writtenKeys().size(), writesBefore);

    advanced.showOnHoverDelay.set(0.4);
    advanced.diagnosticLogRotationInterval.set(LogRotationInterval::hourly);
    advanced.sectionDividerStyle.set(SectionDividerStyle::chevron);
    EXPECT_EQ(hoverDelays.values(), std::vector<double>{0.4});
    EXPECT_EQ(storedKind("ShowOnHoverDelay"), PlistKind::real);
    EXPECT_EQ(read("DiagnosticLogRotationInterval"), "hourly");
    EXPECT_EQ(storedKind("SectionDividerStyle"), PlistKind::integer);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    advanced.tooltipDelay.set(nan);
    // For an ordinary value this second assignment would be equal and therefore silent; here it
    // writes again.
    advanced.tooltipDelay.set(nan);
    EXPECT_EQ(std::ranges::count(writtenKeys(), "TooltipDelay"), 2) << "not a number is never equal";
}

TEST_F(AdvancedSettingsTest, OutsideChangesReachOnlyTheListedKeysWithTheirKindOfValue) {
    AdvancedSettings& advanced = loadSettings();
    advanced.subscribeToExternalChanges();
    const std::size_t writesBefore = writtenKeys().size();

    // The first three each carry the opposite of what their option holds, so a change would show
    // in the option as well as in the write count. The fourth names no key.
    announce({{"key", "autoZenWhileSharingScreen"}, {"value", true}});
    announce({{"key", "useAXClickDelivery"}, {"doubleValue", 0.0}});
    announce({{"key", "SearchIncludeHidden"}, {"value", false}});
    announce({{"value", false}});
    EXPECT_FALSE(advanced.autoZenWhileSharingScreen.get());
    EXPECT_TRUE(advanced.useAXClickDelivery.get());
    EXPECT_TRUE(advanced.searchIncludeHidden.get());
    EXPECT_EQ(writtenKeys().size(), writesBefore);

    // Announced names start in lower case where stored keys start in upper case. Numbers travel
    // under "doubleValue" and Booleans under "value".
    announce({{"key", "tooltipDelay"}, {"doubleValue", 1.5}});
    // Outside values are normalised as loaded ones are: 0.15 becomes 1/7 both in the option and in
    // the store.
    announce({{"key", "iconRefreshInterval"}, {"doubleValue", 0.15}});
    announce({{"key", "moveCursorToRevealedItem"}, {"value", true}});
    EXPECT_EQ(read("TooltipDelay"), "1.5");
    EXPECT_EQ(advanced.iconRefreshInterval.get(), 1.0 / 7);
    EXPECT_EQ(modelDefaults().realValue("IconRefreshInterval"), 1.0 / 7);
    EXPECT_EQ(read("MoveCursorToRevealedItem"), "1");
}

TEST_F(AdvancedSettingsTest, ThePolicyClampsTheLimitsWhereItIsMade) {
    struct Case {
        std::int64_t megabytes;
        std::int64_t days;
        LogRotationInterval interval;
        RotationPolicy policy;
    };
    // Negative sizes become 0 and retention is at least 1 day. Sizes stop at 1,000,000 MB:
    // 2,000,000 MB gives 1,000,000 × 1,048,576 = 1,048,576,000,000 bytes. The interval becomes
    // seconds, with 0 for off.
    const Case cases[] = {
        {0, 0, LogRotationInterval::off, {0, 0, 1, 50}},
        {-5, -3, LogRotationInterval::hourly, {0, 3600, 1, 50}},
        {2'000'000, 1, LogRotationInterval::daily, {1'048'576'000'000, 86400, 1, 50}},
        {20, 30, LogRotationInterval::off, {20'971'520, 0, 30, 50}},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(AdvancedSettings::rotationPolicy(testCase.megabytes, testCase.days, testCase.interval), testCase.policy)
            << testCase.megabytes << " MB, " << testCase.days << " days";
    }
}

TEST_F(AdvancedSettingsTest, TheLaunchReadingTakesOnlyValuesOfTheirKind) {
    // The policy is read straight from the domain, with no model built. An empty domain gives 10
    // MB, which is 10 × 1,048,576 bytes, no timed rotation and 2 days.
    EXPECT_EQ(AdvancedSettings::readDiagnosticLogSettings(modelDefaults()), (RotationPolicy{10'485'760, 0, 2, 50}));
    seed("DiagnosticLogMaxSizeMB", "-string", "20");
    seed("DiagnosticLogRetentionDays", "-int", "0");
    seed("DiagnosticLogRotationInterval", "-string", "Daily");
    // The text "20" is no number, so the size stays at 10 MB, and "Daily" is no raw value, so
    // rotation stays off. The 0 days is a proper integer: it is taken and then raised to 1.
    EXPECT_EQ(AdvancedSettings::readDiagnosticLogSettings(modelDefaults()), (RotationPolicy{10'485'760, 0, 1, 50}));
    seed("DiagnosticLogRotationInterval", "-string", "hourly");
    seed("DiagnosticLogMaxSizeMB", "-int", "1");
    EXPECT_EQ(AdvancedSettings::readDiagnosticLogSettings(modelDefaults()), (RotationPolicy{1'048'576, 3600, 1, 50}));
}

TEST_F(AdvancedSettingsTest, ALoadHandsOverThePolicyAndStartsOnlyTheSwitchsResync) {
    seed("DiagnosticLogRetentionDays", "-int", "7");
    loadSettings();
    EXPECT_EQ(logger->rotationPolicy(), (RotationPolicy{10'485'760, 0, 7, 50}));
    // Handing the policy over during a load asks for no resync, although a later change of a limit
    // does.
    EXPECT_EQ(resyncCount(), 0);
    EXPECT_FALSE(logger->isEnabled());

    // The first model goes before the key is seeded. Logger and counter stay, so the single resync
    // expected below comes from the second load.
    settings.reset();
    seed("EnableDiagnosticLogging", "-bool", "true");
    loadSettings();
    EXPECT_TRUE(logger->isEnabled());
    EXPECT_EQ(resyncCount(), 1);
}

TEST_F(AdvancedSettingsTest, ChangesOfTheLoggingOptionsReachTheLoggerAndTheItemService) {
    AdvancedSettings& advanced = loadSettings();

    advanced.diagnosticLogMaxSizeMB.set(20);
    EXPECT_EQ(read("DiagnosticLogMaxSizeMB"), "20");
    EXPECT_EQ(storedKind("DiagnosticLogMaxSizeMB"), PlistKind::integer);
    // 20 × 1,048,576 bytes, handed to the logger by the setter before the queue is run.
    EXPECT_EQ(logger->rotationPolicy().maxFileSizeBytes, 20'971'520u);
    EXPECT_EQ(resyncCount(), 1);

    advanced.enableDiagnosticLogging.set(true);
    // Must come before resyncCount(), which runs the queue and would hide a start that was merely
    // scheduled.
    EXPECT_TRUE(logger->isEnabled()) << "started before the setter returns";
    EXPECT_EQ(resyncCount(), 2);

    const std::size_t writesBefore = writtenKeys().size();
    // Both values are already held, so neither a write nor a resync may follow.
    advanced.diagnosticLogMaxSizeMB.set(20);
    advanced.enableDiagnosticLogging.set(true);
    EXPECT_EQ(writtenKeys().size(), writesBefore);
    EXPECT_EQ(resyncCount(), 2);

    advanced.enableDiagnosticLogging.set(false);
    EXPECT_FALSE(logger->isEnabled());
}

}  // namespace
}  // namespace vell
