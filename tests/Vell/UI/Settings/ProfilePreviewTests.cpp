/*
 * Checks the texts and icons of a profile's preview. The model tests call ProfilePreviewModel
 * directly, which turns a profile's layout, offsets and settings into sections, spacing rows and
 * summary lines. The view tests build a ProfilePreviewView offscreen and look its labels up by
 * object name, section by section. An item passes through both: its identifier is split into an
 * application and a title, and the card then draws an icon for the one and a tooltip from the
 * other.
 */
#include "Vell/UI/Settings/ProfilePreviewModel.h"
#include "Vell/UI/Settings/ProfilePreviewView.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/VirtualTimeFixture.h"
#include "tests/Vell/Items/ItemModelFixture.h"

#include <gmock/gmock.h>

#include <QLabel>
#include <QLocale>

namespace vell {
namespace {

using ProfilePreviewModel::Item;
using ProfilePreviewModel::Section;
using ProfilePreviewModel::SpacingRow;
using ::testing::ElementsAre;

std::vector<std::string> keysOf(const std::vector<Section>& sections) {
    std::vector<std::string> keys;
    for (const Section& section : sections) keys.push_back(section.key);
    return keys;
}

std::vector<std::string> idsOf(const Section& section) {
    std::vector<std::string> ids;
    for (const Item& item : section.items) ids.push_back(item.id);
    return ids;
}

// Texts read in English, numbers in the en_US form, whatever the machine's locale.
class ProfilePreviewModelTest : public test::VirtualTimeFixture {
protected:
    ProfilePreviewModelTest() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // The default locale is shared by the whole process, so a locale left behind would change the
    // numbers in later tests. It is set to the C locale, not to whatever was there before the
    // test.
    ~ProfilePreviewModelTest() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(ProfilePreviewModelTest, SectionsComeFromTheItemOrderWhenItHasOneElseFromTheSavedOrder) {
    // The two orders fill different sections, saved Visible and live Hidden, so the result itself
    // tells which of them was used.
    const SectionOrder saved{{"visible", {"com.saved.app:Saved"}}};
    const SectionOrder live{{"hidden", {"com.live.app:Live"}}};
    struct Case {
        const char* name;
        std::optional<SectionOrder> itemOrder;
        std::vector<std::string> visible;
        std::vector<std::string> hidden;
    };
    // An item order that is present but empty counts as none; otherwise the second case would give
    // three empty sections.
    for (const Case& check : {Case{"no item order", std::nullopt, {"com.saved.app:Saved"}, {}},
                              Case{"an empty item order", SectionOrder{}, {"com.saved.app:Saved"}, {}},
                              Case{"an item order", live, {}, {"com.live.app:Live"}}}) {
        const std::vector<Section> sections =
            ProfilePreviewModel::sections({.savedSectionOrder = saved, .itemOrder = check.itemOrder});
        // All three sections come back in this order even when the layout names just one of them.
        // The check is an ASSERT because the lines below index 0 to 2.
        ASSERT_THAT(keysOf(sections), ElementsAre("visible", "hidden", "alwaysHidden")) << check.name;
        EXPECT_EQ(idsOf(sections[0]), check.visible) << check.name;
        EXPECT_EQ(idsOf(sections[1]), check.hidden) << check.name;
        EXPECT_TRUE(sections[2].items.empty()) << check.name;
    }
}

TEST_F(ProfilePreviewModelTest, AnItemSplitsAtItsFirstColonAndTakesTheCustomNameAsItsTitle) {
    // The part before the first colon is the application and all the rest is the title, further
    // colons included: "com.example.clock:Status:2" gives "com.example.clock" and "Status:2".
    // Without a colon the whole text serves as both. Custom names are looked up by the full
    // identifier, not by the title.
    const MenuBarLayoutSnapshot layout{
        .savedSectionOrder = {{"visible", {"com.example.clock:Status:2", "com.example.named:Meter"}},
                              {"hidden", {"com.example.clock:Status:2", "Standalone"}}},
        .customNames = {{"com.example.named:Meter", "My Meter"}}};
    const std::vector<Section> sections = ProfilePreviewModel::sections(layout);
    EXPECT_THAT(sections[0].items,
                ElementsAre(Item{"com.example.clock:Status:2", "com.example.clock", "Status:2"},
                            Item{"com.example.named:Meter", "com.example.named", "My Meter"}));
    EXPECT_THAT(sections[1].items, ElementsAre(Item{"Standalone", "Standalone", "Standalone"}))
        << "an item listed under Visible is shown only there";
}

TEST_F(ProfilePreviewModelTest, SpacingRowsPutTheGlobalOffsetFirstAndDisplaysInTheNaturalOrderOfTheirNames) {
    Profile profile{.id = UUID::random()};
    profile.globalDisplayConfiguration.itemSpacingOffset = 2;
    // Each display covers one rule. UUID-ZERO has a name but no row, as its offset is 0.
    // UUID-UNKNOWN has an offset but no name, so its UUID stands in. The other three fix the
    // order: 2, 3, 10 comes out only if digits compare as numbers and case is ignored, while plain
    // text order would put "Display 10" before "Display 2" and "display 3" last.
    for (const auto& [uuid, offset] : {std::pair{"UUID-TEN", -1.5}, {"UUID-TWO", 3.0}, {"UUID-ZERO", 0.0},
                                       {"UUID-UNKNOWN", 1.0}, {"UUID-LOWER", 4.0}}) {
        profile.displayConfigurations[uuid].itemSpacingOffset = offset;
    }
    const std::map<std::string, std::string> names{
        {"UUID-TEN", "Display 10"}, {"UUID-TWO", "Display 2"}, {"UUID-ZERO", "Display 0"}, {"UUID-LOWER", "display 3"}};
    const std::vector<SpacingRow> rows = ProfilePreviewModel::spacingRows(profile, names);
    EXPECT_THAT(rows, ElementsAre(SpacingRow{"global", std::nullopt, 2}, SpacingRow{"UUID-TWO", "Display 2", 3},
                                  SpacingRow{"UUID-LOWER", "display 3", 4}, SpacingRow{"UUID-TEN", "Display 10", -1.5},
                                  SpacingRow{"UUID-UNKNOWN", "UUID-UNKNOWN", 1}));
    // Every offset carries its sign, and whole values lose their decimals, so 3.0 reads "+3" while
    // -1.5 keeps its fraction.
    EXPECT_EQ(ProfilePreviewModel::spacingSummary(rows),
              "Spacing: Global +2 pt · Display 2 +3 pt · display 3 +4 pt · Display 10 -1.5 pt · UUID-UNKNOWN +1 pt");

    // A global offset of 0 is left out just as a display's is, so the summary now starts with the
    // display.
    profile.globalDisplayConfiguration.itemSpacingOffset = 0;
    profile.displayConfigurations = {{"UUID-TWO", {}}};
    profile.displayConfigurations["UUID-TWO"].itemSpacingOffset = 1;
    EXPECT_EQ(ProfilePreviewModel::spacingSummary(ProfilePreviewModel::spacingRows(profile, names)),
              "Spacing: Display 2 +1 pt");
    profile.displayConfigurations["UUID-TWO"].itemSpacingOffset = 0;
    // With no rows left there is no summary at all, not a bare "Spacing:" with nothing after it.
    EXPECT_EQ(ProfilePreviewModel::spacingSummary(ProfilePreviewModel::spacingRows(profile, names)), std::nullopt);
}

TEST_F(ProfilePreviewModelTest, LabelsAreSignedInTheCurrentLocaleZeroIncluded) {
    struct Case {
        SpacingRow row;
        const char* label;
    };
    // Labels are made from a row alone, so a zero can be tested here although spacingRows() drops
    // it; it takes a plus sign. A row without a name reads "Global".
    for (const Case& check : {Case{{"global", std::nullopt, 2}, "Global +2 pt"},
                              Case{{"global", std::nullopt, 0}, "Global +0 pt"},
                              Case{{"D", "Display 10", -1.5}, "Display 10 -1.5 pt"},
                              Case{{"D", "Studio", 0.25}, "Studio +0.25 pt"}}) {
        EXPECT_EQ(check.row.label(), check.label);
    }
    // Replaces the fixture's locale for the rest of this test, and the destructor resets it.
    // German writes a decimal comma, so the same -1.5 now reads "-1,5".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ((SpacingRow{"D", "Studio", -1.5}).label(), "Studio -1,5 pt") << "the locale followed as it changes";
}

TEST_F(ProfilePreviewModelTest, TheSummaryListsTheShowAndHideSettingsThatAreOn) {
    struct Case {
        GeneralSettingsSnapshot settings;
        const char* summary;
    };
    // The four settings are given outright so that the first line does not rest on their defaults.
    // The other two snapshots start as copies and change only what their cases need.
    GeneralSettingsSnapshot scrollOnly;
    scrollOnly.autoRehide = false;
    scrollOnly.useZelBar = true;
    scrollOnly.showOnHover = false;
    scrollOnly.showOnScroll = true;
    GeneralSettingsSnapshot everything = scrollOnly;
    everything.autoRehide = true;
    everything.showOnHover = true;
    GeneralSettingsSnapshot nothing = scrollOnly;
    nothing.useZelBar = false;
    nothing.showOnScroll = false;
    // Auto-rehide and the bar are stated whether on or off, while the two ways to show are named
    // only when on. The last argument names the bar, so "Vell" gives "Vell Bar".
    for (const Case& check : {Case{scrollOnly, "Auto-rehide off · Vell Bar on · Show on scroll"},
                              Case{everything, "Auto-rehide on · Vell Bar on · Show on hover · Show on scroll"},
                              Case{nothing, "Auto-rehide off · Vell Bar off"}}) {
        EXPECT_EQ(ProfilePreviewModel::settingsSummary(check.settings, "Vell"), check.summary);
    }
    EXPECT_EQ(ProfilePreviewModel::sectionTitle("alwaysHidden"), "Always-Hidden");
    EXPECT_EQ(ProfilePreviewModel::sectionTitle("hidden"), "Hidden");
    // A key that is none of the known sections is returned unchanged as its own title.
    EXPECT_EQ(ProfilePreviewModel::sectionTitle("elsewhere"), "elsewhere");
}

// The card drawn offscreen over a simulated Mac whose workspace knows one application.
class ProfilePreviewViewTest : public test::ItemModelTest {
protected:
    ProfilePreviewViewTest() { launchApplication("com.example.known", "Known", "/Applications/Known.app"); }

    // Numbering starts at 0, so the last of 12 identifiers ends in ":Item11".
    static std::vector<std::string> identifiers(const char* bundle, int count) {
        std::vector<std::string> list;
        for (int index = 0; index < count; ++index) list.push_back(std::string(bundle) + ":Item" + std::to_string(index));
        return list;
    }
    // The search stays within the widget of one section, so icons of the others are not counted.
    // The key must name a section the card draws, since findChild() gives null for any other and
    // the result is used at once.
    static QList<QLabel*> iconsOf(const ProfilePreviewView& card, const char* key) {
        return card.findChild<QWidget*>(QString("profilePreviewSection.") + key)->findChildren<QLabel*>("profilePreviewIcon");
    }
    // Null means that the section has no badge, which the tests rely on.
    static QLabel* badgeOf(const ProfilePreviewView& card, const char* key) {
        return card.findChild<QWidget*>(QString("profilePreviewSection.") + key)->findChild<QLabel*>("profilePreviewBadge");
    }

    // Qt needs an application object before the first widget. As a member it is there before a
    // test body builds a card.
    QApplication& application = test::offscreenApplication();
};

TEST_F(ProfilePreviewViewTest, ASectionShowsAtMostItsIconsThenCountsTheRest) {
    // The name contains markup that Qt's automatic text format would show as bold, so the tags
    // appear as typed only with plain text.
    Profile profile{.id = UUID::random(), .name = "Desk <b>&</b>"};
    // The two sections lie on either side of the limit: 12 items are all drawn, while 13 give 12
    // icons and a badge with the remaining 1.
    profile.menuBarLayout.savedSectionOrder = {{"visible", identifiers("com.example.known", 12)},
                                               {"hidden", identifiers("com.example.unknown", 13)}};
    profile.menuBarLayout.customNames = {{"com.example.known:Item0", "First"}};
    const ProfilePreviewView card(profile, {}, 12, workspace);
    EXPECT_EQ(card.width(), 360);
    EXPECT_EQ(card.findChild<QLabel*>("profilePreviewName")->text(), "Desk <b>&</b>");
    EXPECT_EQ(card.findChild<QLabel*>("profilePreviewName")->textFormat(), Qt::PlainText) << "the name verbatim";

    const QList<QLabel*> visible = iconsOf(card, "visible");
    ASSERT_EQ(visible.size(), 12);
    EXPECT_EQ(badgeOf(card, "visible"), nullptr) << "exactly the most shown: no badge";
    EXPECT_EQ(visible.front()->toolTip(), "First") << "the custom name is the tooltip";
    EXPECT_FALSE(visible.front()->property("placeholder").toBool()) << "the known application's icon";

    const QList<QLabel*> hidden = iconsOf(card, "hidden");
    ASSERT_EQ(hidden.size(), 12);
    ASSERT_NE(badgeOf(card, "hidden"), nullptr);
    EXPECT_EQ(badgeOf(card, "hidden")->text(), "+1");
    // The twelfth icon belongs to Item11, as counting starts at 0. Without a custom name the
    // tooltip is the title part of the identifier.
    EXPECT_EQ(hidden.back()->toolTip(), "Item11") << "the thirteenth item is not drawn";
    EXPECT_TRUE(hidden.front()->property("placeholder").toBool()) << "an application the system does not know";
    EXPECT_EQ(hidden.front()->size(), QSize(18, 18));

    EXPECT_TRUE(iconsOf(card, "alwaysHidden").isEmpty());
    // An empty section is still drawn, with a text in place of the icons. The text is searched for
    // among all labels of the section because it is not looked up by a name of its own.
    const QList<QLabel*> texts = card.findChild<QWidget*>("profilePreviewSection.alwaysHidden")->findChildren<QLabel*>();
    EXPECT_TRUE(std::ranges::any_of(texts, [](QLabel* label) { return label->text() == "No items in this section"; }));
    EXPECT_EQ(card.findChild<QLabel*>("profilePreviewSpacing"), nullptr) << "no offsets, no spacing line";
}

}  // namespace
}  // namespace vell
