/*
 * Runs cleanedProfileName on awkward input and compares the exact result. A table covers blanks,
 * control characters, direction marks, broken UTF-8 and length, and a second test covers a huge
 * name. A kept name has at most 100 characters, and one with nothing left becomes "Untitled".
 */
#include "Vell/Profiles/ProfileName.h"

#include <gtest/gtest.h>

#include <string>

namespace vell {
namespace {

TEST(ProfileNameTest, ANameFromElsewhereIsOneLineThatReadsAsWrittenAndFitsARow) {
    using namespace std::string_literals;
    // The longest name kept. In the counted case below, 60 + 3 + 37 characters make 100 although
    // they take 103 bytes.
    const std::string hundred(100, 'a');
    const struct {
        const char* what;
        std::string name;
        std::string cleaned;
    } cases[] = {
        {"a plain name", "Desk", "Desk"},
        {"blanks around it", " \t Desk\u00a0 ", "Desk"},
        {"a NUL and other controls", "Wo\0rk\x07\x7f\u0085x"s, "Work x"},
        {"line breaks and tabs, each run one blank", "Home\r\n\nOffice\tNow\u2028Then", "Home Office Now Then"},
        {"direction overrides, embeddings, isolates and marks",
         "\u202Eevil\u202C\u202Ba\u2067b\u2069\u200Fc\u061C", "evilabc"},
        {"longer than a row", hundred + "bcd", hundred},
        {"cut before a blank", std::string(99, 'a') + " b", std::string(99, 'a')},
        {"characters counted, not bytes", std::string(60, 'x') + "\u00e9\u00e9\u00e9" + std::string(40, 'y'),
         std::string(60, 'x') + "\u00e9\u00e9\u00e9" + std::string(37, 'y')},
        {"bytes that are not UTF-8", "Caf\xe9", "Caf\ufffd"},
        {"nothing left", "\n\u202E\t ", "Untitled"},
        {"empty", "", "Untitled"},
    };
    for (const auto& [what, name, cleaned] : cases) {
        SCOPED_TRACE(what);
        EXPECT_EQ(cleanedProfileName(name), cleaned);
    }
}

// A name of millions of characters is cleaned by what it keeps, not read through.
TEST(ProfileNameTest, AHugeNameKeepsItsFirstCharacters) {
    std::string huge(30'000'000, 'z');
    // Four characters replace three. The line break and the blank are dropped, so "ab" and 98 of
    // the z's make 100.
    huge.replace(0, 3, "\n ab");
    EXPECT_EQ(cleanedProfileName(huge), "ab" + std::string(98, 'z'));
}

}  // namespace
}  // namespace vell
