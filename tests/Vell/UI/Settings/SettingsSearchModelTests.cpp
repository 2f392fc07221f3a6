/*
 * Pins down the settings search from its index up to the groups shown. The index tests check the
 * fixed list of entries: ids, order, panes, wording and the disclosure some of them ask for. The
 * model tests put queries to that list, either through rankedEntries, which returns one flat
 * ranking, or through setSearchText, which recomputes displayedGroups, where the ranking is split
 * by pane. Many expectations name exact ids and counts, so adding, moving or rewording a setting
 * can mean updating them here.
 */
#include "Vell/UI/Settings/SearchModel.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <set>

namespace vell {
namespace {

using Pane = SettingsNavigationIdentifier;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Throws on an unknown id, so a renamed setting fails its test with the id in the message. The
// reference points into the vector passed in, which therefore has to outlive it.
const SearchEntry& indexEntry(std::string_view id, const std::vector<SearchEntry>& entries = SearchEntry::allEntries()) {
    const auto found = std::ranges::find(entries, id, &SearchEntry::id);
    if (found == entries.end()) throw std::runtime_error("no entry " + std::string(id));
    return *found;
}

TEST(SettingsSearchIndexTest, HoldsEveryPaneAndSettingOnceInTheListsOrderLeadingToTheirPanes) {
    const std::vector<SearchEntry>& entries = SearchEntry::allEntries();
    // Stops the test on a wrong size, since the fixed indices below could otherwise read past the
    // end. The 75 are 12 panes and 63 settings, the sum of the counts per pane further down: 19 +
    // 11 + 10 + 9 + 8 + 6.
    ASSERT_EQ(entries.size(), 75u);
    // Compares addresses, not contents: both calls must hand out the same vector.
    EXPECT_EQ(&entries, &SearchEntry::allEntries()) << "made once";
    std::set<std::string> ids;
    for (const SearchEntry& entry : entries) EXPECT_TRUE(ids.insert(entry.id).second) << "twice: " << entry.id;

    EXPECT_EQ(entries.front().id, "pane.general");
    EXPECT_EQ(entries[11].id, "pane.about");
    EXPECT_EQ(entries[12].id, "general.launchAtLogin");
    EXPECT_EQ(entries[32].id, "advanced.searchSectionOrder");
    EXPECT_EQ(entries[55].id, "hotkeys.toggleHiddenSection");
    EXPECT_EQ(entries.back().id, "appearance.reset");
    for (std::size_t index = 0; index < kAllSettingsPanes.size(); ++index) {
        EXPECT_EQ(entries[index].id.starts_with("pane."), true) << entries[index].id;
    }

    std::map<Pane, int> settingsPerPane;
    for (const SearchEntry& entry : entries) {
        if (!entry.id.starts_with("pane.")) ++settingsPerPane[entry.pane];
        // A section's key and its searched text come as a pair or not at all.
        EXPECT_EQ(entry.sectionKey.has_value(), entry.sectionText.has_value()) << entry.id;
        for (const std::string& keyword : entry.keywords) {
            EXPECT_TRUE(std::ranges::none_of(keyword, [](char c) { return c >= 'A' && c <= 'Z'; })) << keyword;
        }
    }
    EXPECT_EQ(settingsPerPane, (std::map<Pane, int>{{Pane::general, 19},
                                                    {Pane::advanced, 11},
                                                    {Pane::menuBarLayout, 10},
                                                    {Pane::displays, 9},
                                                    {Pane::hotkeys, 8},
                                                    {Pane::menuBarAppearance, 6}}));
    // The prefix of an id does not tell the pane: general.zelBarLocationOnHotkey belongs to
    // Displays and advanced.showOnHoverDelay to General. Code that needs the pane has to read the
    // field.
    EXPECT_EQ(indexEntry("general.zelBarLocationOnHotkey").pane, Pane::displays);
    EXPECT_EQ(indexEntry("advanced.showOnHoverDelay").pane, Pane::general);
    EXPECT_EQ(indexEntry("advanced.iconRefreshInterval").pane, Pane::menuBarLayout);
    EXPECT_EQ(indexEntry("advanced.iconRefreshInterval").property, SettingsProperty::advanced("iconRefreshInterval"));
    EXPECT_EQ(indexEntry("general.showOnClick").property, SettingsProperty::general("showOnClick"));
    EXPECT_EQ(indexEntry("displays.useZelBar").property, std::nullopt);
    EXPECT_EQ(indexEntry("pane.tools").descriptionText,
              "Diagnostics, language override, resets, and troubleshooting tools.");
    EXPECT_THAT(indexEntry("pane.menuBarLayout").keywords, ::testing::Contains("system items"));
}

// The key holds the title as shown, which may lean on its surroundings, as "Location" does; the
// text is the wording for the search, so it has to make sense alone. The last case is the ordinary
// one, where both read the same.
TEST(SettingsSearchIndexTest, ShowsFourTitlesByAKeyOfTheirOwnAndSearchesTheirPlainWording) {
    const struct {
        const char* id;
        SearchTextKey shown;
        const char* searched;
    } cases[] = {
        {"general.rehideStrategy", {"Strategy", std::nullopt}, "Rehide strategy"},
        {"advanced.showAllSectionsOnUserDrag", {"Show all sections when \u2318 Command + dragging menu bar items", std::nullopt},
         "Show all sections when Command + dragging menu bar items"},
        {"displays.zelBarLocation", {"Location", std::nullopt}, "Vell Bar location"},
        {"displays.zelBarLayout", {"Arrangement", std::nullopt}, "Vell Bar arrangement"},
        {"general.showOnClick", {"Show on click", std::nullopt}, "Show on click"},
    };
    for (const auto& testCase : cases) {
        const SearchEntry& entry = indexEntry(testCase.id);
        EXPECT_EQ(entry.titleKey, testCase.shown) << testCase.id;
        EXPECT_EQ(entry.titleText, testCase.searched) << testCase.id;
    }
}

TEST(SettingsSearchIndexTest, TextsThatNameTheApplicationTakeTheDisplayNameAsTheKeysOneArgument) {
    // Built with another display name than the shared index, whose texts say Vell, so a name fixed
    // in one of the texts checked here would show up. The local vector also keeps the references
    // below valid.
    const std::vector<SearchEntry> entries = SearchEntry::makeEntries("Zel");
    const SearchEntry& icon = indexEntry("general.showZelIcon", entries);
    EXPECT_EQ(icon.titleText, "Show Zel icon");
    EXPECT_EQ(icon.titleKey, (SearchTextKey{"Show %@ icon", "Zel"}));
    EXPECT_EQ(icon.titleKey.localized(), "Show Zel icon");
    EXPECT_EQ(icon.descriptionText, "Show the Zel icon in the menu bar. Click to show hidden items, double-click for "
                                    "always-hidden, and right-click for settings.");
    const SearchEntry& optionClick = indexEntry("advanced.useOptionClickToShowAlwaysHiddenSection", entries);
    EXPECT_EQ(optionClick.sectionText, "Zel icon");
    EXPECT_EQ(optionClick.sectionKey, (SearchTextKey{"%@ icon", "Zel"}));
    EXPECT_EQ(indexEntry("hotkeys.enableZelBar", entries).titleText, "Enable the Zel Bar");
    EXPECT_EQ(indexEntry("displays.zelBarLocation", entries).titleText, "Zel Bar location");
    EXPECT_EQ(indexEntry("advanced.enableSecondaryContextMenu", entries).descriptionText,
              "Right-click in an empty area of the menu bar to display a minimal version of Zel's menu.");
    EXPECT_EQ(indexEntry("general.showOnClick", entries).titleKey.argument, std::nullopt) << "names nothing";
    // A placeholder left unfilled in a searched text would be taken literally. Absent descriptions
    // and sections count as empty and pass.
    for (const SearchEntry& entry : entries) {
        for (const auto& text : {std::optional(entry.titleText), entry.descriptionText, entry.sectionText}) {
            EXPECT_EQ(text.value_or("").find("%@"), std::string::npos) << entry.id;
        }
    }
}

TEST(SettingsSearchIndexTest, OnlyTheSettingsOfTheFoldedLayoutControlsAskForThemExactly) {
    const std::set<std::string> folded{"advanced.automaticArrangementEnabled", "advanced.enableMenuBarItemOverflow",
                                       "advanced.useVellBarOnNotchOverflow"};
    for (const SearchEntry& entry : SearchEntry::allEntries()) {
        // Checked in both directions: the three listed ids must ask for a disclosure, and every
        // other entry must not.
        EXPECT_EQ(entry.requiredDisclosure().has_value(), folded.contains(entry.id)) << entry.id;
    }
    // The id is swapped while the other fields stay those of the first entry, which shows that the
    // id decides. The two ids tried first have no entry in the index: had they one, the loop above
    // would have expected no disclosure for them.
    SearchEntry probe = SearchEntry::allEntries().front();
    for (const char* id : {"advanced.alwaysUseAppIconForMenuBarItems", "advanced.menuBarOrderFulfillmentTimeout"}) {
        probe.id = id;
        EXPECT_EQ(probe.requiredDisclosure(), SettingsDisclosure::advancedLayoutControls) << id;
    }
    // The match is exact: a different letter case or one trailing blank is enough to lose the
    // disclosure.
    for (const char* id : {"Advanced.enableMenuBarItemOverflow", "advanced.enablemenubaritemoverflow",
                           "advanced.enableMenuBarItemOverflow "}) {
        probe.id = id;
        EXPECT_EQ(probe.requiredDisclosure(), std::nullopt) << id;
    }
}

// The model over the whole index, on the test's main loop.
class SettingsSearchModelTest : public test::VirtualTimeFixture {
protected:
    // Ranks without setting the model's search text, so it can be mixed with setSearchText in one
    // test.
    std::vector<std::string> rankedIds(std::string_view query) const {
        std::vector<std::string> ids;
        for (const SearchEntry& entry : model.rankedEntries(query)) ids.push_back(entry.id);
        return ids;
    }
    std::vector<Pane> groupPanes() const {
        std::vector<Pane> panes;
        for (const SearchGroup& group : model.displayedGroups().get()) panes.push_back(group.pane);
        return panes;
    }
    // Returns fewer ids than asked for when the group is short, so a comparison fails instead of
    // reading past the end.
    std::vector<std::string> leadingIds(const SearchGroup& group, std::size_t count) const {
        std::vector<std::string> ids;
        for (std::size_t index = 0; index < std::min(count, group.entries.size()); ++index) {
            ids.push_back(group.entries[index].id);
        }
        return ids;
    }

    SearchModel model;
};

// Groups stand in the order in which their panes first turn up in the ranking, and each also
// collects its pane's entries from further down. In the "show" case the two advanced.* ids sit in
// the first group because their pane is General.
TEST_F(SettingsSearchModelTest, RanksTitlesThenKeywordsThenDescriptionsAndGroupsByTheFirstAppearanceOfEachPane) {
    const struct {
        const char* query;
        std::vector<Pane> firstPanes;
        std::vector<std::string> leading;
    } cases[] = {
        // An exact title prefix scores 0, ties in index order.
        {"Shape", {Pane::menuBarAppearance}, {"appearance.shape", "appearance.shapeFill"}},
        // The first keyword at 0 scores 0 as well.
        {"tint", {Pane::menuBarAppearance}, {"appearance.shapeFill"}},
        // A title 10 characters in.
        {"login", {Pane::general}, {"general.launchAtLogin"}},
        // A perfect description, alone.
        {"Explains what a setting does", {Pane::general}, {"general.showSettingDescriptions"}},
        // Perfect titles first, then perfect descriptions at 0.001; a pane's entries stay together.
        {"show",
         {Pane::general, Pane::displays, Pane::advanced},
         {"general.showSettingDescriptions", "general.showZelIcon", "general.showOnClick", "general.showOnHover",
          "general.showOnScroll", "advanced.showAllSectionsOnUserDrag", "advanced.showOnHoverDelay"}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.query);
        model.setSearchText(testCase.query);
        const std::vector<Pane> panes = groupPanes();
        // The iterator arithmetic below needs at least this many panes.
        ASSERT_GE(panes.size(), testCase.firstPanes.size());
        EXPECT_THAT(std::vector<Pane>(panes.begin(), panes.begin() + static_cast<long>(testCase.firstPanes.size())),
                    ElementsAreArray(testCase.firstPanes));
        EXPECT_THAT(leadingIds(model.displayedGroups().get().front(), testCase.leading.size()),
                    ElementsAreArray(testCase.leading));
        std::set<Pane> seen(panes.begin(), panes.end());
        EXPECT_EQ(seen.size(), panes.size()) << "one group per pane";
    }
}

TEST_F(SettingsSearchModelTest, APerfectDescriptionFollowsThePerfectTitlesWithinItsPane) {
    const std::vector<std::string> ranked = rankedIds("show");
    // An id that is not ranked gets ranked.size(), which is larger than any real position. A lone
    // comparison would pass with its right side missing, so the last one below bounds the final
    // id, and the chain through displays.useZelBar then covers the other three.
    const auto position = [&](std::string_view id) { return std::ranges::find(ranked, id) - ranked.begin(); };
    // "Show on scroll" and "Show tooltips in the menu bar" are titles; "Show hidden menu bar items in a separate
    // bar" is only a description, its title "Use Vell Bar" far from the query.
    EXPECT_LT(position("advanced.showMenuBarTooltips"), position("displays.useZelBar"));
    EXPECT_LT(position("general.zelBarLocationOnHotkey"), position("displays.useZelBar"));
    EXPECT_LT(position("displays.useZelBar"), position("displays.useVellBarForAlwaysHidden"));
    EXPECT_LT(position("displays.useVellBarForAlwaysHidden"), static_cast<long>(ranked.size()));
    model.setSearchText("show");
    const SearchGroup displays = model.displayedGroups().get()[1];
    EXPECT_THAT(leadingIds(displays, 3), ElementsAre("general.zelBarLocationOnHotkey", "displays.useZelBar",
                                                     "displays.useVellBarForAlwaysHidden"));
}

TEST_F(SettingsSearchModelTest, BlanksAroundTheQueryAndLetterCaseMakeNoDifferenceButInnerBlanksDo) {
    model.setSearchText("rehide");
    const std::vector<Pane> panes = groupPanes();
    const std::vector<std::string> first = leadingIds(model.displayedGroups().get().front(), 4);
    for (const char* same : {"  rehide\n", "\t REHIDE \r\n", "ReHide"}) {
        model.setSearchText(same);
        EXPECT_EQ(groupPanes(), panes) << same;
        EXPECT_EQ(leadingIds(model.displayedGroups().get().front(), 4), first) << same;
    }
    EXPECT_NE(rankedIds("re hide"), rankedIds("rehide")) << "an inner blank stays part of the query";
}

TEST_F(SettingsSearchModelTest, ABlankQueryOrOneThatMatchesNothingGivesNoGroups) {
    for (const char* query : {"", "   ", " \n\t\r\n ", "\u00a0\u3000", "qqqqxxxxzzzz", "#$%^&*()_+=~`|"}) {
        // Fills the groups anew before each query, so that an empty result comes from that query
        // and not from the one before it.
        model.setSearchText("show");
        ASSERT_FALSE(model.displayedGroups().get().empty());
        model.setSearchText(query);
        EXPECT_TRUE(model.displayedGroups().get().empty()) << query;
    }
    model.setSearchText(" \n");
    EXPECT_TRUE(model.isQueryBlank());
    model.setSearchText(" x ");
    EXPECT_FALSE(model.isQueryBlank());
}

TEST_F(SettingsSearchModelTest, EveryAssignmentRecomputesButOnlyAChangedTextIsTold) {
    int textsHeard = 0;
    int runsHeard = 0;
    const Subscription texts = model.searchText().observe([&](const std::string&) { ++textsHeard; });
    const Subscription runs = model.displayedGroups().observe([&](const auto&) { ++runsHeard; });
    // The first assignment is told to both observers. The second repeats the text, so the text
    // observer stays at 1, while the groups are computed and published again, which makes 2.
    model.setSearchText("zen");
    model.setSearchText("zen");
    EXPECT_EQ(textsHeard, 1);
    EXPECT_EQ(runsHeard, 2);
    EXPECT_EQ(model.displayedGroups().get().front().entries.front().id, "advanced.autoZenWhileSharingScreen");
}

TEST_F(SettingsSearchModelTest, QueriesOfAnyLengthAndAnyBytesEndWithinTheThreshold) {
    // Index 54 is the last entry before the hotkeys begin at 55. Its full description ranks its
    // own entry first, while three copies in a row, like a run of 100,000 letters, give an empty
    // ranking.
    const std::string longest(SearchEntry::allEntries()[54].descriptionText.value());
    EXPECT_EQ(rankedIds(longest).front(), "displays.spacingApplyMode") << "a whole description finds itself";
    EXPECT_THAT(rankedIds(longest + longest + longest), ::testing::IsEmpty()) << "too long for any text";
    EXPECT_THAT(rankedIds(std::string(100'000, 'a')), ::testing::IsEmpty());
    // Bytes that are not valid UTF-8, a zero byte inside the text, and the first two bytes of a
    // three-byte sequence. The explicit length 5 is needed because the constructor would otherwise
    // stop at the zero. What matches is left open; whatever is returned must have an id.
    for (const std::string& bytes : {std::string("\xff\xfe\xc3"), std::string("sh\0ow", 5), std::string("\xe2\x8c")}) {
        for (const SearchEntry& entry : model.rankedEntries(bytes)) EXPECT_FALSE(entry.id.empty());
    }
}

}  // namespace
}  // namespace vell
