/*
 * Writes assertions files of many shapes into a temporary home folder and checks whether a Focus
 * is read from each. Every case removes the file of the one before, writes its own if it has one,
 * and then reads the folder. A missing or malformed file must answer false and not throw.
 */
#include "Vell/Automation/FocusAssertions.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

namespace vell {
namespace {

// The assertions file as Do Not Disturb leaves it in a home folder of the test's own.
class FocusAssertionsTest : public ::testing::Test {
protected:
    void writeAssertions(const std::string& text) const {
        const auto file = home.path() / kFocusAssertionsPath;
        // Opening a stream creates the file but not the folders above it.
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    test::TemporaryFolder home{"focus-assertions"};
};

TEST_F(FocusAssertionsTest, AFocusShowsOnlyWhereTheFirstElementOfDataHoldsRecords) {
    // The first element decides, but the whole list must be well formed: a 3 after a good first
    // element turns the answer to false. An empty object already counts as a record. The last case
    // nests 100000 lists, which must end in false and not in an exhausted stack.
    const struct {
        const char* what;
        std::optional<std::string> file;
        bool focus;
    } cases[] = {
        {"no file", std::nullopt, false},
        {"one record", R"({"data":[{"storeAssertionRecords":[{"assertionUUID":"A"}]}]})", true},
        {"a record first, none after", R"({"data":[{"storeAssertionRecords":[{}]},{"storeAssertionRecords":[]}]})", true},
        {"no record first, one after", R"({"data":[{"storeAssertionRecords":[]},{"storeAssertionRecords":[{}]}]})", false},
        {"a first element without records", R"({"data":[{"other":[{}]}]})", false},
        {"records that are no objects", R"({"data":[{"storeAssertionRecords":[1]}]})", false},
        {"records that are no list", R"({"data":[{"storeAssertionRecords":{}}]})", false},
        {"an empty data", R"({"data":[]})", false},
        {"data with an element that is no object", R"({"data":[{"storeAssertionRecords":[{}]},3]})", false},
        {"no data", R"({"storeAssertionRecords":[{}]})", false},
        {"a list at the top", R"([{"data":[{"storeAssertionRecords":[{}]}]}])", false},
        {"text that is no JSON", R"({"data":[{"storeAssertionRecords":[{}]}])", false},
        {"an empty file", "", false},
        {"nesting past any assertions file", std::string(100000, '[') + std::string(100000, ']'), false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        // Keeps a case from reading its predecessor's file. Removing a file that is not there, as
        // in the first round, is no error.
        std::filesystem::remove(home.path() / kFocusAssertionsPath);
        if (testCase.file) writeAssertions(*testCase.file);
        EXPECT_EQ(readFocusAssertions(home.path()), testCase.focus);
    }
}

}  // namespace
}  // namespace vell
