/*
 * Checks the functions that rewrite or look up identifiers of the form namespace, colon, title and
 * optional index. Normalizing masks the parts of certain titles that keep changing, so that one
 * item keeps one identifier, and the list form also drops the repeats this creates. Another
 * function moves Control Center's modules into its namespace, and the last finds which known
 * identifier a given one stands for. All of them work on plain text, and identifiers they have no
 * rule for come back unchanged or, from the lookup, as no value.
 */
#include "Vell/Items/MenuBarItemTag.h"

#include <gtest/gtest.h>

namespace vell {
namespace {

using Pairs = std::vector<std::pair<const char*, const char*>>;

TEST(MenuBarItemTagNormalizationTest, MasksTheChangingPartsOfKnownTitles) {
    // A number goes with its sign, its decimal part and the prefix of its unit: "1,2 KB/s" and
    // "3Mb/s" both become "# B/s". In the second masked namespace the whole title turns into "#",
    // even an empty one. The namespace has to match exactly, so "statusbar" is left alone.
    const Pairs cases = {
        {"com.bjango.istatmenus.status:CPU 12.5%", "com.bjango.istatmenus.status:CPU #%"},
        {"com.bjango.istatmenus.status:Net 1,2 KB/s:3", "com.bjango.istatmenus.status:Net # B/s:3"},
        {"com.bjango.istatmenus.status:Disk 500 GB", "com.bjango.istatmenus.status:Disk # B"},
        {"com.bjango.istatmenus.status:Up 3Mb/s Down -4 b/s", "com.bjango.istatmenus.status:Up # B/s Down # B/s"},
        {"com.bjango.istatmenus.status:Temp +41", "com.bjango.istatmenus.status:Temp #"},
        // The suffix is kept as written, also where the mask would have changed it.
        {"com.bjango.istatmenus.status:CPU 5%:+2", "com.bjango.istatmenus.status:CPU #%:+2"},
        {"com.bjango.istatmenus.status:CPU 5%:-1", "com.bjango.istatmenus.status:CPU #%:-1"},
        // Not an index: masked with the rest of the title.
        {"com.bjango.istatmenus.status:Load 1:2.5", "com.bjango.istatmenus.status:Load #:#"},
        {"com.bjango.istatmenus.status:Memory", "com.bjango.istatmenus.status:Memory"},
        {"com.bjango.istatmenus.status:", "com.bjango.istatmenus.status:"},
        {"ddddxxx.LyricsX:Never gonna give you up", "ddddxxx.LyricsX:#"},
        {"ddddxxx.LyricsX:Never gonna give you up:1", "ddddxxx.LyricsX:#:1"},
        {"ddddxxx.LyricsX:", "ddddxxx.LyricsX:#"},
        {"com.example.app:CPU 12.5%", "com.example.app:CPU 12.5%"},
        {"com.bjango.istatmenus.statusbar:CPU 12.5%", "com.bjango.istatmenus.statusbar:CPU 12.5%"},
        {"com.bjango.istatmenus.status", "com.bjango.istatmenus.status"},
        {"", ""},
    };
    for (const auto& [identifier, normalized] : cases) {
        EXPECT_EQ(MenuBarItemTag::normalizedIdentifier(identifier), normalized) << identifier;
    }
}

TEST(MenuBarItemTagNormalizationTest, NormalizedListsKeepFirstOccurrencesInOrder) {
    // The two CPU titles differ only in 12 and 80 and become equal once masked, as do the two
    // lines of text. Six entries therefore shrink to three, each at the place where it first
    // appeared.
    const std::vector<std::string> identifiers = {
        "com.bjango.istatmenus.status:CPU 12%", "com.example.app:Item", "com.bjango.istatmenus.status:CPU 80%",
        "ddddxxx.LyricsX:one line",            "com.example.app:Item", "ddddxxx.LyricsX:another line",
    };
    EXPECT_EQ(MenuBarItemTag::normalizedIdentifiers(identifiers),
              (std::vector<std::string>{"com.bjango.istatmenus.status:CPU #%", "com.example.app:Item",
                                        "ddddxxx.LyricsX:#"}));
}

TEST(MenuBarItemTagNormalizationTest, ControlCenterModulesMoveIntoControlCentersNamespace) {
    // A trailing index is set aside while the title is compared and then kept: "WiFi:+1" moves,
    // but "WiFi:x" does not, because "x" is no index. Case counts, so "wifi" stays. Text without a
    // colon has no namespace to replace.
    const Pairs cases = {
        {"com.example.agent:Bluetooth", "com.apple.controlcenter:Bluetooth"},
        {"com.example.agent:BentoBox-3:2", "com.apple.controlcenter:BentoBox-3:2"},
        {"com.example.agent:WiFi:+1", "com.apple.controlcenter:WiFi:+1"},
        {"null:Clock", "com.apple.controlcenter:Clock"},
        {":Sound", "com.apple.controlcenter:Sound"},
        {"com.apple.controlcenter:WiFi", "com.apple.controlcenter:WiFi"},
        {"com.example.agent:Weather", "com.example.agent:Weather"},
        {"com.example.agent:wifi", "com.example.agent:wifi"},
        {"com.example.agent:WiFi:x", "com.example.agent:WiFi:x"},
        {"com.example.agent:", "com.example.agent:"},
        {"Bluetooth", "Bluetooth"},
    };
    for (const auto& [identifier, canonical] : cases) {
        EXPECT_EQ(MenuBarItemTag::canonicalControlCenterIdentifier(identifier), canonical) << identifier;
    }
}

TEST(MenuBarItemTagNormalizationTest, BaseIdentifierIsTheKnownFormOfAnIdentifier) {
    // The whole identifier is looked up before a suffix is cut, so "a:b:-1" is found as itself.
    // Cutting gives "a:b" for ":3", ":0" and ":+3", but not for ":-2", which yields nothing
    // although "a:b" is known.
    const std::unordered_set<std::string> known = {"a:b", "a:b:-1", "c"};
    const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
        {"a:b", "a:b"},        {"a:b:3", "a:b"},      {"a:b:0", "a:b"},         {"a:b:+3", "a:b"},
        {"a:b:-1", "a:b:-1"},  {"a:b:-2", std::nullopt}, {"a:b:", std::nullopt}, {"a:b:3x", std::nullopt},
        {"a:c:3", std::nullopt}, {"a", std::nullopt}, {"c:1", "c"},           {"", std::nullopt},
    };
    for (const auto& [identifier, base] : cases) {
        EXPECT_EQ(MenuBarItemTag::baseIdentifier(identifier, known), base) << identifier;
    }
    // With nothing known, cutting the suffix does not help either: the shortened form has to be in
    // the set too.
    EXPECT_EQ(MenuBarItemTag::baseIdentifier("a:b:3", {}), std::nullopt);
}

}  // namespace
}  // namespace vell
