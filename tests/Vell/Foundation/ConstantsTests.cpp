/*
 * Checks the addresses that Constants reads from a bundle's Info.plist. An address is looked up
 * when first asked for and the outcome is kept, including a failure, which is logged once and then
 * returned as nullopt. The tests vary one entry of a valid set and compare both the addresses and
 * the recorded errors. The last test applies the same checks to the built application.
 */
#include "Vell/Foundation/Constants.h"

#include "tests/Support/BuildTree.h"
#include "tests/Support/ResourceBundle.h"
#include "tests/Support/SystemLogRecorder.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using test::ResourceBundle;

const ResourceBundle::Entries kValidEntries = {
    {"VellRepositoryURL", ResourceBundle::string("https://github.com/dravik/Vell")},
    {"VellDonateURL", ResourceBundle::string("https://github.com/sponsors/dravik")},
    {"VellLaunchctlExecutableURI", ResourceBundle::string("file:///opt/vell/bin/launchctl")},
    {"VellMenuBarItemSpacingExecutableURI", ResourceBundle::string("file:///opt/vell/bin/defaults")},
};

// Builds the valid set with one key changed. A nullopt value leaves the key out altogether, which
// differs from an entry with an unusable value. The value is inserted as given, so text must first
// go through ResourceBundle::string, while an integer element can be passed directly.
ResourceBundle::Entries replacing(const std::string& key, const std::optional<std::string>& value) {
    ResourceBundle::Entries entries;
    for (const auto& entry : kValidEntries) {
        if (entry.first != key) entries.push_back(entry);
    }
    if (value) entries.emplace_back(key, *value);
    return entries;
}

// The errors the constants logged while `log` recorded.
std::vector<std::string> errorsIn(const test::SystemLogRecorder& log) {
    std::vector<std::string> found;
    for (const auto& record : log.records()) {
        // Other categories and lower levels are ignored, so unrelated log output cannot disturb
        // the exact comparisons.
        if (record.category == "Constants" && record.level == LogLevel::error) found.push_back(record.message);
    }
    return found;
}

class ConstantsTest : public ::testing::Test {
protected:
    std::vector<std::string> errors() const { return errorsIn(systemLog); }

    // As a fixture member, the recorder is in place before the test body creates its Constants, so
    // errors logged during construction would be seen too.
    test::SystemLogRecorder systemLog;
};

TEST_F(ConstantsTest, EveryAddressComesFromTheInfoPlist) {
    const ResourceBundle app(kValidEntries);
    const Constants constants(app.bundle());
    EXPECT_EQ(constants.repositoryURL()->absoluteString(), "https://github.com/dravik/Vell");
    // The issues and releases addresses have no entries of their own: they are the repository
    // address with a path component added.
    EXPECT_EQ(constants.issuesURL()->absoluteString(), "https://github.com/dravik/Vell/issues");
    EXPECT_EQ(constants.releasesURL()->absoluteString(), "https://github.com/dravik/Vell/releases");
    EXPECT_EQ(constants.donateURL()->absoluteString(), "https://github.com/sponsors/dravik");
    EXPECT_EQ(constants.launchctlExecutableURL()->absoluteString(), "file:///opt/vell/bin/launchctl");
    EXPECT_EQ(constants.menuBarItemSpacingExecutableURL()->absoluteString(), "file:///opt/vell/bin/defaults");
    EXPECT_EQ(Constants::translationURL().scheme(), "https");
    EXPECT_THAT(errors(), IsEmpty());
}

TEST_F(ConstantsTest, AMissingOrInvalidValueIsLoggedOnFirstUseAndLeavesTheAddressAbsent) {
    // Text alone is not enough: the bare path names a plausible file but has no scheme, so it is
    // rejected like the other cases.
    const struct {
        const char* problem;
        std::optional<std::string> value;
    } cases[] = {
        {"absent", std::nullopt},
        {"a bare path", ResourceBundle::string("/opt/vell/bin/launchctl")},
        {"not text", "<integer>3</integer>"},
        {"not a URL", ResourceBundle::string("not a url")},
        {"empty", ResourceBundle::string("")},
    };
    for (const auto& testCase : cases) {
        const ResourceBundle app(replacing("VellLaunchctlExecutableURI", testCase.value));
        // A new recorder for each case keeps the errors of earlier cases out of the comparison. It
        // is created before the Constants so that a premature read would show up.
        const test::SystemLogRecorder caseLog;
        const Constants constants(app.bundle());
        EXPECT_THAT(errorsIn(caseLog), IsEmpty()) << "nothing is read before first use";
        EXPECT_EQ(constants.launchctlExecutableURL(), std::nullopt) << testCase.problem;
        // The second request must repeat the stored failure without logging again; the single
        // expected message depends on it.
        EXPECT_EQ(constants.launchctlExecutableURL(), std::nullopt) << testCase.problem;
        EXPECT_THAT(errorsIn(caseLog), ElementsAre("Missing or invalid Info.plist URL for key: VellLaunchctlExecutableURI"))
            << testCase.problem << ": logged once, with the key at the end";
        EXPECT_TRUE(constants.donateURL()) << "the other addresses are unaffected";
    }
}

TEST_F(ConstantsTest, TheRepositoryIsReadOnceForItsThreeAddresses) {
    // The value lacks its scheme, so all three addresses fail. One error for three requests shows
    // that they share a single stored lookup, whichever is asked for first.
    const ResourceBundle app(replacing("VellRepositoryURL", ResourceBundle::string("github.com/dravik/Vell")));
    const Constants constants(app.bundle());
    EXPECT_EQ(constants.issuesURL(), std::nullopt);
    EXPECT_EQ(constants.releasesURL(), std::nullopt);
    EXPECT_EQ(constants.repositoryURL(), std::nullopt);
    EXPECT_THAT(errors(), ElementsAre("Missing or invalid Info.plist URL for key: VellRepositoryURL"));
}

TEST_F(ConstantsTest, TheBuiltApplicationCarriesEveryAddressWithAValidValue) {
    const auto app = Bundle::at(test::builtApplication());
    ASSERT_TRUE(app);
    const Constants constants(*app);
    // The checks below dereference these optionals, so a missing address has to end the test here.
    ASSERT_TRUE(constants.repositoryURL() && constants.donateURL() && constants.launchctlExecutableURL() &&
                constants.menuBarItemSpacingExecutableURL());
    EXPECT_EQ(constants.repositoryURL()->scheme(), "https");
    EXPECT_EQ(constants.donateURL()->scheme(), "https");
    EXPECT_EQ(constants.launchctlExecutableURL()->scheme(), "file");
    EXPECT_EQ(constants.menuBarItemSpacingExecutableURL()->scheme(), "file");
    EXPECT_THAT(errors(), IsEmpty());
}

}  // namespace
}  // namespace vell
