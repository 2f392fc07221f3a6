/*
 * Pins the rules for finding the application behind a generic Control Center slot such as
 * "Item-0". The first tests take the building blocks on plain values: which windows are slots,
 * when a title names a bundle identifier, and which window records become markers. The pairing
 * tests then run resolve(), which matches an icon to a marker of exactly its width when neither
 * side is ambiguous. The process comes from the marker's owner or, where that one is ruled out,
 * from the running application its title names; icons without a match are left out of the result.
 */
#include "Pellis/MarkerPairResolver.h"
#include "tests/Pellis/SourcePIDCacheFixture.h"

#include <gmock/gmock.h>

namespace vell::test {
namespace {

namespace Resolver = Pellis::MarkerPairResolver;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kControlCenter = "com.apple.controlcenter";
constexpr const char* kOwn = "com.dravik.Vell";

// A std::string must not be built from a null pointer, so the tables' nullptr entries become an
// absent value here.
std::optional<std::string> text(const char* value) {
    return value ? std::optional<std::string>(value) : std::nullopt;
}

TEST(MarkerPairResolverRules, AGenericSlotIsAControlCenterWindowTitledItemAndDigits) {
    // The whole title has to match: the exact-case prefix "Item-", then at least one digit and
    // nothing else. "Item-+3" is listed because number parsers such as strtol would accept the
    // sign.
    const struct {
        const char* bundleIdentifier;
        const char* title;
        bool isSlot;
    } cases[] = {
        {kControlCenter, "Item-0", true},
        {kControlCenter, "Item-12", true},
        {kControlCenter, "item-3", false},
        {kControlCenter, "Item-", false},
        {kControlCenter, "Item-3a", false},
        {kControlCenter, "xItem-3", false},
        {kControlCenter, "Item-+3", false},
        {kControlCenter, "Battery", false},
        {kControlCenter, nullptr, false},
        {"com.example.other", "Item-3", false},
        {nullptr, "Item-3", false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(Resolver::isControlCenterSlot(text(testCase.bundleIdentifier), text(testCase.title), kControlCenter),
                  testCase.isSlot)
            << (testCase.bundleIdentifier ? testCase.bundleIdentifier : "nil") << " "
            << (testCase.title ? testCase.title : "nil");
    }
}

TEST(MarkerPairResolverRules, ATitleNamesABundleIdentifierByItsComponents) {
    // A title without dots names an identifier by equalling its last component, ignoring case. A
    // longer one needs at least two shared leading components; after them either side may end, or
    // the next components must begin one another. So "a.b.note" names "a.b.notebook", while
    // "a.b.app" and "a.b.tool" share two components and then part. An empty component on either
    // side rules the match out.
    const struct {
        const char* title;
        const char* bundleIdentifier;
        bool names;
    } cases[] = {
        {"Notes", "a.b.notes", true},
        {"NOTES", "A.B.Notes", true},
        {"notes", "a.b.note", false},
        {"b.notes", "a.b.notes", false},        // two components never name
        {"a.b.note", "a.b.notebook", true},     // the differing components begin one another
        {"a.b.notebook", "a.b.note", true},
        {"a.b.x", "a.b", true},                 // the shared run covers the identifier
        {"a.b.c", "a.b.c.d", true},             // ... or the title
        {"a.b.c", "a.b.c", true},
        {"a.c.app", "a.b.app", false},          // only one shared leading component
        {"a.b.app", "a.b.tool", false},
        {"a.b.app.", "a.b.app", false},         // a trailing dot
        {".a.b", "a.b.c", false},
        {"a..b", "a.b.c", false},
        {"a.b.c", "a..b", false},
        {"Notes", "notes", false},              // an identifier without a dot is named by nothing
        {"", "a.b.notes", false},
        {nullptr, "a.b.notes", false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(Resolver::titleNamesBundle(text(testCase.title), testCase.bundleIdentifier), testCase.names)
            << (testCase.title ? testCase.title : "nil") << " / " << testCase.bundleIdentifier;
    }
}

TEST(MarkerPairResolverRules, MarkersAreDottedTitlesThatAreNeitherControlItemsNorTheOwnApplication) {
    // Records 2 to 5 drop out: a control item, the own application, a title without a dot and no
    // title. Records 6 and 7 differ from the control item prefix and the own identifier only in
    // case and are kept, so these comparisons are case-sensitive, unlike the naming rule above.
    const std::vector<Resolver::WindowRecord> records{
        {1, "com.example.app", {22, 24}, 501},
        {2, "Vell.ControlItem.Hidden", {8, 24}, std::nullopt},
        {3, kOwn, {22, 24}, std::nullopt},
        {4, "Wi-Fi", {22, 24}, std::nullopt},
        {5, std::nullopt, {22, 24}, std::nullopt},
        {6, "vell.controlitem.x", {30, 24}, std::nullopt},
        {7, "Com.Dravik.Vell", {30, 24}, std::nullopt},
    };
    // Markers keep the order of the records and carry the owner over, even when there is none.
    EXPECT_THAT(Resolver::markers(records, "Vell.ControlItem.", kOwn),
                ElementsAre(Resolver::Marker{1, {22, 24}, "com.example.app", 501},
                            Resolver::Marker{6, {30, 24}, "vell.controlitem.x", std::nullopt},
                            Resolver::Marker{7, {30, 24}, "Com.Dravik.Vell", std::nullopt}));
}

// Pairing looks running applications up, so it runs on a simulated Mac.
class MarkerPairingTest : public SourcePIDCacheTest {
protected:
    std::vector<Resolver::Resolution> resolve(const std::vector<Resolver::UnresolvedIcon>& icons,
                                              const std::vector<Resolver::Marker>& markers) {
        return Resolver::resolve(icons, markers, kOwn, kControlCenter, workspace);
    }

    // These three run before each test body. "com.example.x" and "com.example.gone" are not
    // launched, so a marker with such a title can lead to a process only through its owner.
    sim::Pid app = launch("com.example.app");
    sim::Pid controlCenter = launch(kControlCenter);
    sim::Pid own = launch(kOwn);
};

TEST_F(MarkerPairingTest, AnIconOfAUniqueWidthGoesToTheOwnerOfTheOneMarkerOfThatWidth) {
    // Only width 22 occurs on both sides. Icon 11 at width 30 and marker 21 at width 40 have no
    // partner and leave no trace in the result.
    const auto resolutions = resolve({{10, "Item-0", {22, 24}}, {11, std::nullopt, {30, 24}}},
                                     {{20, {22, 24}, "com.example.app", app}, {21, {40, 24}, "com.example.x", app}});
    EXPECT_THAT(resolutions, ElementsAre(Resolver::Resolution{10, app, 20, "com.example.app"}));
}

TEST_F(MarkerPairingTest, SharedWidthsDottedIconsAndAnIconsOwnWindowArePassedOver) {
    // Each case changes one thing about the pair of icon 10 and marker 20 that resolves in the
    // test above, so the empty result comes from that change. With two icons of width 22, neither
    // gets the marker.
    EXPECT_THAT(resolve({{10, "Item-0", {22, 24}}, {11, "Item-1", {22, 24}}}, {{20, {22, 24}, "com.example.app", app}}),
                IsEmpty())
        << "two icons of one width";
    EXPECT_THAT(resolve({{10, "com.example.icon", {22, 24}}}, {{20, {22, 24}, "com.example.app", app}}), IsEmpty())
        << "an icon whose title has a dot";
    EXPECT_THAT(resolve({{10, "Item-0", {22, 24}}}, {{10, {22, 24}, "com.example.app", app}}), IsEmpty())
        << "the icon's own window";
    // Heights 24 and 30 do not tell the markers apart; only width is compared, so this counts as
    // ambiguous.
    EXPECT_THAT(resolve({{10, "Item-0", {22, 24}}},
                        {{20, {22, 24}, "com.example.app", app}, {21, {22, 30}, "com.example.app", app}}),
                IsEmpty())
        << "two markers of the width, whatever their heights";
    // A tolerance, however small, would pair these two.
    EXPECT_THAT(resolve({{10, "Item-0", {22, 24}}}, {{20, {22.000001, 24}, "com.example.app", app}}), IsEmpty())
        << "widths must be exactly equal";
}

// A marker Control Center owns points at its application by its title.
TEST_F(MarkerPairingTest, TheOwnerRouteComesFirstThenTheTitleRouteNeverControlCenterOrTheOwnApplication) {
    // The owner is Control Center, which is never an answer, so the title is looked up among the
    // running applications and leads to app.
    EXPECT_THAT(resolve({{10, "Item-0", {22, 24}}}, {{20, {22, 24}, "com.example.app", controlCenter}}),
                ElementsAre(Resolver::Resolution{10, app, 20, "com.example.app"}));
    // Here the title route fails as well: this application is not running, and in the next case
    // the title names Control Center itself.
    EXPECT_THAT(resolve({{10, "Item-0", {22, 24}}}, {{20, {22, 24}, "com.example.gone", controlCenter}}), IsEmpty());
    EXPECT_THAT(resolve({{10, "Item-0", {22, 24}}}, {{20, {22, 24}, kControlCenter, controlCenter}}), IsEmpty());
    // The own application is refused as owner and, in the case after this, as the application
    // named by the title.
    EXPECT_THAT(resolve({{10, "Item-0", {22, 24}}}, {{20, {22, 24}, "com.example.x", own}}), IsEmpty());
    EXPECT_THAT(resolve({{10, "Item-0", {22, 24}}}, {{20, {22, 24}, kOwn, std::nullopt}}), IsEmpty());
    EXPECT_THAT(resolve({{10, "Item-0", {22, 24}}}, {{20, {22, 24}, "com.example.app", own}}),
                ElementsAre(Resolver::Resolution{10, app, 20, "com.example.app"}))
        << "the own application's marker still names an application by its title";
}

}  // namespace
}  // namespace vell::test
