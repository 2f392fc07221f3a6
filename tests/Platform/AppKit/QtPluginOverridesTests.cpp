/*
 * Checks that plug-in overrides are taken out of the command line and the environment before Qt
 * could read them. `removing` builds an argument list like the one `main` gets, runs the removal
 * and returns what is left and what was reported; the tests compare both, and for variables also
 * the environment itself.
 */
#include "Platform/AppKit/QtPluginOverrides.h"
#include "tests/Support/ScopedEnvironmentVariable.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace vell {
namespace {

using ::testing::ElementsAreArray;

// The arguments left for Qt, and what was taken.
struct Outcome {
    std::vector<std::string> left;
    std::vector<std::string> removed;
};

// Takes the words by value because `argv` points into their characters, which must be writable and
// stay alive until the remaining ones are copied out.
Outcome removing(std::vector<std::string> words) {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(words.size());
    Outcome outcome;
    outcome.removed = removeQtPluginOverrides(argc, argv.data());
    // `argc` has been lowered by the call, so this looks at the new end: the closing null must
    // move down with the arguments.
    EXPECT_EQ(argv[static_cast<std::size_t>(argc)], nullptr) << "the list stays ended";
    for (int index = 0; index < argc; ++index) outcome.left.emplace_back(argv[static_cast<std::size_t>(index)]);
    return outcome;
}

TEST(QtPluginOverridesTest, ThePlugInArgumentsGoWithTheirValuesAndEveryOtherArgumentStaysInOrder) {
    // In the second case "--plugin probe" and "-plugin other" both go, yet "-plugin" is reported
    // once and with a single dash. With two "-plugin" words in a row, the second is used up as the
    // value of the first, so "kept" stays. "-plugins" and "---plugin" differ from the flag and are
    // left along with the words after them.
    const struct {
        const char* name;
        std::vector<std::string> words;
        std::vector<std::string> left;
        std::vector<std::string> removed;
    } cases[] = {
        {"none", {"Vell", "-platform", "offscreen", "--reset-layout"}, {"Vell", "-platform", "offscreen", "--reset-layout"}, {}},
        {"both, one dash and two",
         {"Vell", "-platformpluginpath", "/tmp/p", "-style", "x", "--plugin", "probe", "-plugin", "other"},
         {"Vell", "-style", "x"},
         {"-platformpluginpath", "-plugin"}},
        {"a flag without its value at the end", {"Vell", "--reset-layout", "-plugin"}, {"Vell", "--reset-layout"}, {"-plugin"}},
        {"a value that looks like the flag is taken as its value", {"Vell", "-plugin", "-plugin", "kept"}, {"Vell", "kept"},
         {"-plugin"}},
        {"look-alikes stay", {"Vell", "-plugins", "x", "---plugin", "y"}, {"Vell", "-plugins", "x", "---plugin", "y"}, {}},
        {"the program alone", {"Vell"}, {"Vell"}, {}},
        {"no program", {}, {}, {}},
    };
    // Variables are reported in the same list as arguments, so a plug-in path set outside the test
    // would add an entry to each case.
    const test::ScopedEnvironmentVariable noPath("QT_PLUGIN_PATH", std::nullopt);
    for (const auto& testCase : cases) {
        const Outcome outcome = removing(testCase.words);
        EXPECT_THAT(outcome.left, ElementsAreArray(testCase.left)) << testCase.name;
        EXPECT_THAT(outcome.removed, ElementsAreArray(testCase.removed)) << testCase.name;
    }
}

TEST(QtPluginOverridesTest, ThePlugInVariablesAreUnsetAndOthersKept) {
    const test::ScopedEnvironmentVariable path("QT_PLUGIN_PATH", "/tmp/p");
    const test::ScopedEnvironmentVariable platformPath("QT_QPA_PLATFORM_PLUGIN_PATH", "");
    const test::ScopedEnvironmentVariable generic("QT_QPA_GENERIC_PLUGINS", "probe");
    const test::ScopedEnvironmentVariable platform("QT_QPA_PLATFORM", "offscreen");
    const Outcome outcome = removing({"Vell"});
    // The reported variables come in this fixed order, and the matcher compares positions as well
    // as names.
    EXPECT_THAT(outcome.removed,
                ElementsAreArray({"QT_PLUGIN_PATH", "QT_QPA_PLATFORM_PLUGIN_PATH", "QT_QPA_GENERIC_PLUGINS"}));
    for (const char* name : {"QT_PLUGIN_PATH", "QT_QPA_PLATFORM_PLUGIN_PATH", "QT_QPA_GENERIC_PLUGINS"}) {
        // Null means the variable is gone, not just emptied.
        EXPECT_EQ(std::getenv(name), nullptr) << name;
    }
    // This variable only selects a platform and names no plug-in path, so it must come through
    // with its value unchanged.
    EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "offscreen");
}

}  // namespace
}  // namespace vell
