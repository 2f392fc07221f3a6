/*
 * Checks the ledger that counts how often a planned identifier finds no match and retires it at
 * the tenth miss. A typical test seeds the settings, starts a ledger that reads them, passes it
 * planned and matched identifiers, and compares the counts in memory, the stored counts and the
 * log lines. Counts belong to one build, so the build text must be stored before the ledger starts
 * or the seeded counts are dropped. Further tests filter saved section lists, exchange values with
 * the defaults tool and let saving fail.
 */
#include "Vell/Items/StaleIdentifierLedger.h"

#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/ResourceBundle.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Support/ToolProcess.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vell {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using Identifiers = std::set<std::string>;
using MissCounts = StaleIdentifierLedger::MissCounts;

// Both keys are spelled out here, so renaming one in the ledger alone makes the tests that seed or
// read the settings fail.
constexpr std::string_view kCountsKey = "StaleIdentifierMissCounts";
constexpr std::string_view kBuildKey = "StaleIdentifierMissCountsBuild";
// The build text of a process outside a bundle, as these tests run.
constexpr std::string_view kTestBuild = "unknown";

// The standard settings emptied, a main loop for the ledger to live on, and the ledger's log lines kept.
class StaleIdentifierLedgerTest : public test::VirtualTimeFixture {
protected:
    // Made afresh, as at a launch of the application, after the previous ledger is gone.
    StaleIdentifierLedger& startLedger(const Bundle& bundle = Bundle::main()) {
        // The settings are left as they are, so the new ledger reads what the old one stored. A
        // reference from an earlier call is dead after this.
        ledger_.reset();
        return ledger_.emplace(defaults, bundle);
    }
    // A ledger of this build holding `counts`, with its start-up line already read.
    StaleIdentifierLedger& ledgerWith(const MissCounts& counts) {
        // Start-up drops the stored counts when this text differs from the running build, so it
        // has to be in place before the ledger is made.
        defaults.set(kBuildKey, std::string(kTestBuild));
        if (counts.empty()) {
            defaults.remove(kCountsKey);
        } else {
            defaults.set(kCountsKey, countsDictionary(counts));
        }
        auto& ledger = startLedger();
        logged();
        return ledger;
    }

    // The same apply, `times` times over; answers what the last one retired.
    static Identifiers apply(StaleIdentifierLedger& ledger, const Identifiers& planned, const Identifiers& matched,
                             int times = 1) {
        Identifiers retired;
        // An identifier retired in an earlier round is missing from the answer, because each round
        // overwrites the one before.
        for (int round = 0; round < times; ++round) retired = ledger.recordApply(planned, matched);
        return retired;
    }

    // The ledger's lines since the last look, as "LEVEL message".
    std::vector<std::string> logged() { return lines_.sinceLastLook(); }

    static PlistDictionary countsDictionary(const MissCounts& counts) {
        PlistDictionary dictionary;
        for (const auto& [identifier, count] : counts) dictionary.emplace(identifier, count);
        return dictionary;
    }
    std::optional<PlistValue> storedCounts() const { return defaults.value(kCountsKey); }
    std::optional<PlistValue> storedBuild() const { return defaults.value(kBuildKey); }
    // Without the build text in the settings, any write of the ledger shows: it always writes that first.
    void forgetStoredBuild() { defaults.remove(kBuildKey); }

    static Bundle bundleWithBuild(const std::string& version) {
        const test::ResourceBundle bundle({{"CFBundleVersion", test::ResourceBundle::string(version)}});
        return bundle.bundle();
    }

    test::FreshStandardDefaults standardDefaults;
    UserDefaults& defaults = standardDefaults.defaults();

private:
    test::CategoryLogLines lines_{"StaleIdentifierLedger"};
    // Declared last and therefore destroyed first, while the log capture and the settings still
    // exist.
    std::optional<StaleIdentifierLedger> ledger_;
};

// Counting applies.

TEST_F(StaleIdentifierLedgerTest, AnApplyWithMoreThanAQuarterUnmatchedIsDiscarded) {
    const MissCounts before{{"app:a", 3}, {"app:d", 2}};
    const struct {
        const char* description;
        Identifiers planned;
        Identifiers matched;
        MissCounts after;
        std::vector<std::string> lines;
    } cases[] = {
        {"one of four unmatched is exactly a quarter",
         {"app:a", "app:b", "app:c", "app:d"},
         {"app:a", "app:b", "app:c"},
         {{"app:d", 3}},
         {}},
        {"two of eight unmatched is exactly a quarter",
         {"app:a", "app:b", "app:c", "app:d", "app:e", "app:f", "app:g", "app:h"},
         {"app:a", "app:b", "app:c", "app:d", "app:e", "app:f"},
         {{"app:g", 1}, {"app:h", 1}},
         {}},
        {"one of three unmatched",
         {"app:a", "app:b", "app:d"},
         {"app:a", "app:b"},
         before,
         {"DEBUG Discarding sample: 1/3 planned identifiers unmatched, above the 0.25 ceiling"}},
        {"nothing matched",
         {"app:d"},
         {},
         before,
         {"DEBUG Discarding sample: 1/1 planned identifiers unmatched, above the 0.25 ceiling"}},
    };
    // An apply is discarded when unmatched divided by planned is above 0.25. One of four is
    // exactly 0.25 and counts: app:d goes from 2 to 3, and app:a loses its 3 by matching. One of
    // three is about 0.33, so nothing changes, and even the matched app:a keeps its count.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.description);
        auto& ledger = ledgerWith(before);

        EXPECT_THAT(ledger.recordApply(testCase.planned, testCase.matched), IsEmpty());

        EXPECT_THAT(logged(), ::testing::ElementsAreArray(testCase.lines));
        EXPECT_EQ(ledger.missCounts(), testCase.after);
        EXPECT_EQ(storedCounts(), PlistValue(countsDictionary(testCase.after)));
    }
}

TEST_F(StaleIdentifierLedgerTest, EveryMatchedIdentifierLosesItsCountAlsoAnUnplannedOne) {
    auto& ledger = ledgerWith({{"app:a", 4}, {"app:x", 9}, {"app:y", 5}});

    // One of four planned is unmatched, which is still accepted. app:x was not planned but
    // matched, so its 9 is dropped, while app:y is in neither set and keeps its 5.
    ledger.recordApply({"app:a", "app:b", "app:c", "app:d"}, {"app:a", "app:b", "app:c", "app:x"});

    EXPECT_EQ(ledger.missCounts(), (MissCounts{{"app:d", 1}, {"app:y", 5}}));
    EXPECT_EQ(storedCounts(), PlistValue(countsDictionary(ledger.missCounts())));
}

TEST_F(StaleIdentifierLedgerTest, IdentifiersOfOwnersKnownByAUUIDAndEmptyOnesAreNeverCounted) {
    // A UUID as the first part that is not empty keeps an identifier from being counted, in either
    // letter case, behind a leading colon or with nothing after it. A UUID in a later part makes
    // no difference. A text one digit short or in braces is not taken for a UUID and is counted.
    const struct {
        std::string identifier;
        bool counted;
    } cases[] = {
        {"", false},
        {"6F1C2B7E-1D2A-4E3B-9C4D-5E6F7A8B9C0D:Item", false},
        {"6f1c2b7e-1d2a-4e3b-9c4d-5e6f7a8b9c0d:Item:2", false},
        {":6F1C2B7E-1D2A-4E3B-9C4D-5E6F7A8B9C0D:Item", false},
        {"6F1C2B7E-1D2A-4E3B-9C4D-5E6F7A8B9C0D", false},
        {"com.example.app:6F1C2B7E-1D2A-4E3B-9C4D-5E6F7A8B9C0D", true},
        {"6F1C2B7E-1D2A-4E3B-9C4D-5E6F7A8B9C0:Item", true},
        {"{6F1C2B7E-1D2A-4E3B-9C4D-5E6F7A8B9C0D}:Item", true},
        {"null:Item", true},
        {":", true},
        {"A title alone", true},
    };
    const Identifiers matched{"app:a", "app:b", "app:c", "app:d"};
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.identifier);
        auto& ledger = ledgerWith({});
        Identifiers planned = matched;
        // One miss among five planned is a share of 0.2. The apply is therefore not discarded, and
        // the form of the identifier alone decides.
        planned.insert(testCase.identifier);

        ledger.recordApply(planned, matched);

        const MissCounts expected = testCase.counted ? MissCounts{{testCase.identifier, 1}} : MissCounts{};
        EXPECT_EQ(ledger.missCounts(), expected);
    }
}

TEST_F(StaleIdentifierLedgerTest, TheTenthCountedMissRetiresAnIdentifierUntilItMatchesAgain) {
    auto& ledger = ledgerWith({});
    const Identifiers planned{"app:a", "app:b", "app:c", "app:d"};
    const Identifiers matched{"app:a", "app:b", "app:c"};

    EXPECT_THAT(apply(ledger, planned, matched, 9), IsEmpty());
    EXPECT_THAT(logged(), IsEmpty());
    EXPECT_THAT(apply(ledger, planned, matched), ElementsAre("app:d"));
    EXPECT_THAT(logged(), ElementsAre("INFO Retiring app:d: unmatched by 10 consecutive applies"));
    EXPECT_EQ(storedCounts(), PlistValue(PlistDictionary{{"app:d", 10}}));

    // With the build text removed, any write would bring it back. Two more misses leave the count
    // at 10 and do not return app:d again: a retirement is reported by the one apply that reaches
    // ten.
    forgetStoredBuild();
    EXPECT_THAT(apply(ledger, planned, matched, 2), IsEmpty());
    EXPECT_THAT(logged(), IsEmpty());
    EXPECT_EQ(ledger.missCounts(), (MissCounts{{"app:d", 10}}));
    EXPECT_EQ(storedBuild(), std::nullopt) << "a retired identifier's count stays as it is, unwritten";

    // Passing the planned set as the matched one clears the count and removes its stored key. The
    // build text reappears because this apply does write.
    EXPECT_THAT(apply(ledger, planned, planned), IsEmpty());
    EXPECT_THAT(ledger.missCounts(), IsEmpty());
    EXPECT_EQ(storedCounts(), std::nullopt);
    EXPECT_EQ(storedBuild(), PlistValue(std::string(kTestBuild)));
}

TEST_F(StaleIdentifierLedgerTest, TitlesWithChangingNumbersCountAsOneIdentifier) {
    auto& ledger = ledgerWith({});
    const Identifiers matched{"app:a", "app:b", "app:c"};
    const auto planning = [&](const std::string& identifier) {
        Identifiers planned = matched;
        planned.insert(identifier);
        return planned;
    };

    // The number in the title, fraction included, is replaced by #, so 12 and 14.5 both become CPU
    // #% and share a count of 2. Under the raw titles there would be two counts of 1. The third
    // title, with 3, clears that shared count by matching.
    ledger.recordApply(planning("com.bjango.istatmenus.status:CPU 12%"), matched);
    ledger.recordApply(planning("com.bjango.istatmenus.status:CPU 14.5%"), matched);
    EXPECT_EQ(ledger.missCounts(), (MissCounts{{"com.bjango.istatmenus.status:CPU #%", 2}}));

    ledger.recordApply(planning("com.bjango.istatmenus.status:CPU 3%"),
                       planning("com.bjango.istatmenus.status:CPU 3%"));
    EXPECT_THAT(ledger.missCounts(), IsEmpty());
}

TEST_F(StaleIdentifierLedgerTest, AnApplyThatChangesNoCountWritesNothing) {
    const struct {
        const char* description;
        Identifiers planned;
        Identifiers matched;
    } cases[] = {
        {"nothing planned", {}, {"app:d"}},
        {"everything matched, nothing counted before", {"app:a", "app:b"}, {"app:a", "app:b"}},
        {"only an identifier that is never counted missed",
         {"app:a", "app:b", "app:c", ""},
         {"app:a", "app:b", "app:c"}},
    };
    // An empty plan is passed over completely, so app:d keeps its 3 although it is among the
    // matched. In the other two cases app:d is in neither set, and the missed empty identifier
    // gets no count.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.description);
        auto& ledger = ledgerWith({{"app:d", 3}});
        forgetStoredBuild();

        EXPECT_THAT(ledger.recordApply(testCase.planned, testCase.matched), IsEmpty());

        EXPECT_EQ(storedBuild(), std::nullopt);
        EXPECT_THAT(logged(), IsEmpty());
        EXPECT_EQ(ledger.missCounts(), (MissCounts{{"app:d", 3}}));
    }
}

// Filtering the saved section order.

TEST_F(StaleIdentifierLedgerTest, RetiredIdentifiersLeaveEverySectionListAndTheRestKeepTheirOrder) {
    // Retired means a count of ten or more, so app:d and the CPU title are retired and app:e with
    // 9 is not.
    auto& ledger = ledgerWith({{"app:d", 10}, {"app:e", 9}, {"com.bjango.istatmenus.status:CPU #%", 12}});
    const StaleIdentifierLedger::SectionOrder order{
        {"hidden", {"app:c", "app:d", "app:a", "com.bjango.istatmenus.status:CPU 7%", "app:e"}},
        {"alwaysHidden", {"app:d"}},
        {"visible", {"app:b", "app:d:1"}},
    };

    // CPU 7% is reduced to CPU #% before the comparison and is removed. app:d:1 is a different
    // identifier from app:d and stays. A section that loses its last entry remains, with an empty
    // list.
    EXPECT_EQ(ledger.removingRetired(order), (StaleIdentifierLedger::SectionOrder{
                                                 {"hidden", {"app:c", "app:a", "app:e"}},
                                                 {"alwaysHidden", {}},
                                                 {"visible", {"app:b", "app:d:1"}},
                                             }));

    // This replaces the whole table: the CPU count is gone and app:d is one short of ten, so
    // nothing is filtered out.
    ledger.setMissCounts({{"app:d", 9}});
    EXPECT_EQ(ledger.removingRetired(order), order);
}

// The stored form.

TEST_F(StaleIdentifierLedgerTest, AnotherBuildDropsTheStoredCountsAndWritesAtOnce) {
    // A stored build that is absent or not text is read as none and so differs from the running
    // one: the number 1402 drops the counts although its digits agree. A bundle without a build
    // number has the build text unknown, which is compared like any other.
    const struct {
        const char* description;
        std::optional<PlistValue> storedBuild;
        std::optional<std::string> bundleVersion;
        const char* line;
    } cases[] = {
        {"first start", std::nullopt, "1402", "INFO Build changed (none -> 1402); dropping stale-identifier counts"},
        {"new build", std::string("1401"), "1402",
         "INFO Build changed (1401 -> 1402); dropping stale-identifier counts"},
        {"no build number", std::string("1402"), std::nullopt,
         "INFO Build changed (1402 -> unknown); dropping stale-identifier counts"},
        {"a build stored as a number", 1402, "1402",
         "INFO Build changed (none -> 1402); dropping stale-identifier counts"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.description);
        standardDefaults.empty();
        defaults.set(kCountsKey, PlistDictionary{{"app:d", 9}});
        if (testCase.storedBuild) defaults.set(kBuildKey, *testCase.storedBuild);
        const Bundle bundle = testCase.bundleVersion ? bundleWithBuild(*testCase.bundleVersion) : Bundle::main();

        auto& ledger = startLedger(bundle);

        EXPECT_THAT(logged(), ElementsAre(testCase.line));
        EXPECT_THAT(ledger.missCounts(), IsEmpty());
        // The old count must leave the settings together with the change of the build text.
        // Otherwise the next start would find a matching build and load the 9 as its own.
        EXPECT_EQ(storedCounts(), std::nullopt);
        EXPECT_EQ(storedBuild(), PlistValue(testCase.bundleVersion.value_or("unknown")));
    }
}

TEST_F(StaleIdentifierLedgerTest, StoredCountsOfTheSameBuildSurviveARelaunchUnlessTheyAreOfTheWrongShape) {
    // One entry of the wrong type rejects the whole dictionary, so app:d is lost along with app:e.
    // Fractions, flags and digits stored as text are not converted.
    const struct {
        const char* description;
        PlistValue stored;
        MissCounts loaded;
    } cases[] = {
        {"integers", PlistDictionary{{"app:d", 9}, {"app:e", 10}}, {{"app:d", 9}, {"app:e", 10}}},
        {"not a dictionary", PlistArray{9, 10}, {}},
        {"text", std::string("app:d"), {}},
        {"one count as text", PlistDictionary{{"app:d", 9}, {"app:e", std::string("10")}}, {}},
        {"one count with a fraction", PlistDictionary{{"app:d", 9}, {"app:e", 2.5}}, {}},
        {"one count as a flag", PlistDictionary{{"app:d", 9}, {"app:e", true}}, {}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.description);
        defaults.set(kBuildKey, std::string(kTestBuild));
        defaults.set(kCountsKey, testCase.stored);

        auto& ledger = startLedger();

        EXPECT_THAT(logged(), IsEmpty());
        EXPECT_EQ(ledger.missCounts(), testCase.loaded);
        EXPECT_EQ(storedCounts(), testCase.stored) << "loading writes nothing";
    }
}

TEST_F(StaleIdentifierLedgerTest, TheDefaultsToolSeesIntegerCountsAndTheBuildText) {
    const std::string domain = defaults.domain().name;
    // The values are written by a separate process, so the ledger has to read what it did not
    // store itself. Both writes must be done before startLedger, where the loading takes place.
    ASSERT_EQ(
        test::runTool("defaults", {"write", domain, std::string(kBuildKey), "-string", std::string(kTestBuild)}).status,
        0);
    ASSERT_EQ(test::runTool("defaults", {"write", domain, std::string(kCountsKey), "-dict", "app:d", "-int", "9",
                                         "app:e", "-int", "2"})
                  .status,
              0);
    auto& ledger = startLedger();
    EXPECT_EQ(ledger.missCounts(), (MissCounts{{"app:d", 9}, {"app:e", 2}}));

    // app:d goes from the loaded 9 to 10 and retires at the first apply. app:e is neither planned
    // nor matched and keeps its 2.
    EXPECT_THAT(ledger.recordApply({"app:a", "app:b", "app:c", "app:d"}, {"app:a", "app:b", "app:c"}),
                ElementsAre("app:d"));

    EXPECT_EQ(test::runTool("defaults", {"read", domain, std::string(kCountsKey)}).out,
              "{\n    \"app:d\" = 10;\n    \"app:e\" = 2;\n}\n");
    EXPECT_EQ(test::runTool("defaults", {"read", domain, std::string(kBuildKey)}).out, "unknown\n");
    EXPECT_EQ(storedCounts(), PlistValue(PlistDictionary{{"app:d", std::int64_t{10}}, {"app:e", std::int64_t{2}}}))
        << "integers, not reals";

    // Once no counts are left, persisting removes their key, and the tool answers a missing key
    // with a non-zero status.
    ledger.setMissCounts({});
    ledger.persist();
    EXPECT_NE(test::runTool("defaults", {"read", domain, std::string(kCountsKey)}).status, 0) << "no counts, no key";
    EXPECT_EQ(test::runTool("defaults", {"read", domain, std::string(kBuildKey)}).out, "unknown\n");
}

TEST_F(StaleIdentifierLedgerTest, SettingsThatCannotBeWrittenLeaveTheLedgerCountingForTheProcess) {
    // A domain whose file name the file system refuses.
    UserDefaults unwritable(std::string(300, 'x'));
    // Made directly and not by startLedger, because it needs other settings. A name of 300 bytes
    // exceeds the usual limit of 255 for a file name, so saving fails while counting goes on in
    // memory.
    StaleIdentifierLedger ledger(unwritable);
    const Identifiers planned{"app:a", "app:b", "app:c", "app:d"};
    const Identifiers matched{"app:a", "app:b", "app:c"};

    EXPECT_THAT(apply(ledger, planned, matched, 10), ElementsAre("app:d"));

    const auto lines = logged();
    // The lines are searched and not compared as a whole, since start-up with no stored build text
    // logs a line too.
    EXPECT_THAT(lines, Contains(StartsWith("ERROR Could not save stale-identifier counts: ")));
    EXPECT_THAT(lines, Contains("INFO Retiring app:d: unmatched by 10 consecutive applies"));
}

TEST_F(StaleIdentifierLedgerTest, AnIdentifierTheSettingsCannotHoldIsCountedForTheProcessOnly) {
    StaleIdentifierLedger ledger(defaults);
    // The byte FF occurs in no valid UTF-8 text, so this identifier cannot be stored as a property
    // list string. It is still counted and returned with its bytes unchanged.
    const Identifiers planned{"app:a", "app:b", "app:c", "app:\xff"};
    const Identifiers matched{"app:a", "app:b", "app:c"};

    EXPECT_THAT(apply(ledger, planned, matched, 10), ElementsAre("app:\xff"));
    EXPECT_THAT(logged(), Contains(StartsWith("ERROR Could not save stale-identifier counts: ")));
}

}  // namespace
}  // namespace vell
