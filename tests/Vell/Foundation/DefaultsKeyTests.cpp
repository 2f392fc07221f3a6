/*
 * Holds the table of Defaults::Key values and the list of stored texts to each other in both
 * directions. The list is read from the build tree; each listed text must lead to a key and back
 * to itself, and then each key must have its text in the list. The remaining tests pin how exact
 * the lookup from text to key is.
 */
#include "Vell/Foundation/DefaultsKey.h"
#include "tests/Support/BuildTree.h"
#include "tests/Support/FileContents.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace vell {
namespace {

using Defaults::Key;

// The texts of StoredDefaultsKeys.txt, in its order; lines starting with '#' are notes.
std::vector<std::string> storedKeyTexts() {
    std::istringstream lines(test::readFile(test::fromBuildTree(VELL_STORED_DEFAULTS_KEYS)));
    std::vector<std::string> texts;
    for (std::string line; std::getline(lines, line);) {
        // Lines are kept byte for byte, so a trailing space in the list would become part of the
        // text and fail the lookup.
        if (!line.empty() && !line.starts_with('#')) texts.push_back(line);
    }
    return texts;
}

// Users' settings hold values under every text the application ever stored: each must still name its key, and
// every key must be listed there.
TEST(DefaultsKeyTest, EveryStoredTextStillNamesItsKeyAndEveryKeyIsListed) {
    const auto stored = storedKeyTexts();
    ASSERT_FALSE(stored.empty()) << "StoredDefaultsKeys.txt is missing or empty";
    std::set<std::string> listed;
    for (const auto& text : stored) {
        EXPECT_TRUE(listed.insert(text).second) << text << " is listed twice";
        const auto key = Defaults::key(text);
        if (!key) {
            ADD_FAILURE() << "no key reads the stored text " << text << " any more";
            // Without a key there is nothing to dereference below, and the other texts still get
            // checked.
            continue;
        }
        EXPECT_EQ(Defaults::rawValue(*key), text);
    }
    std::set<std::string_view> texts;
    // The cast relies on the keys being numbered from 0 to kKeyCount - 1 without gaps.
    for (std::size_t index = 0; index < Defaults::kKeyCount; ++index) {
        const auto text = Defaults::rawValue(static_cast<Key>(index));
        texts.insert(text);
        EXPECT_TRUE(listed.contains(std::string(text))) << text << " is missing from StoredDefaultsKeys.txt: append it";
    }
    // A set drops duplicates, so two keys with one text would leave it smaller than kKeyCount.
    EXPECT_EQ(texts.size(), Defaults::kKeyCount) << "no two keys share a text";
}

TEST(DefaultsKeyTest, OnlyTheWholeTextInItsOwnCaseNamesAKey) {
    EXPECT_EQ(Defaults::key("ShowOnClick"), Key::showOnClick);
    for (const char* text : {"showOnClick", "SHOWONCLICK", "ShowOnClick ", " ShowOnClick", "ShowOnClic", "",
                              "HasCompletedFirstLaunch", "MenuBarSearchPanelFrame", "MenuBarItemManager.SavedLayout"}) {
        EXPECT_EQ(Defaults::key(text), std::nullopt) << text;
    }
}

TEST(DefaultsKeyTest, TheSearchPanelFrameKeyIsAPrefixForADisplaysUUID) {
    const std::string stored = std::string(Defaults::rawValue(Key::menuBarSearchPanelFrameWithConfig)) +
                               "37D8832A-2D66-02CA-B9F7-8F30A301B230";
    EXPECT_EQ(stored, "MenuBarSearchPanelFrame_37D8832A-2D66-02CA-B9F7-8F30A301B230");
    EXPECT_EQ(Defaults::key(stored), std::nullopt) << "the prefixed key is not a registry key itself";
}

}  // namespace
}  // namespace vell
