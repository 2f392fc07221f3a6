/*
 * Checks the enumerations that stand for accessibility names: how many members each has, and that
 * rawValue and fromRawValue undo each other. The counts come from expanding the member list
 * macros, and the round trip uses them to visit members by index. Further tests pin the naming
 * rule with its exceptions, and that only an exact text gives a member. Orientation stands apart,
 * with integers as raw values.
 */
#include "Shared/Lorvick/AXNotification.h"
#include "Shared/Lorvick/Action.h"
#include "Shared/Lorvick/Attribute.h"
#include "Shared/Lorvick/Orientation.h"
#include "Shared/Lorvick/Role.h"
#include "Shared/Lorvick/Subrole.h"

#include <gmock/gmock.h>

#include <set>
#include <string>

namespace vell::lorvick {
namespace {

// Turns each entry of a member list into +1, so a list of three expands to 0 +1 +1 +1, which is 3
// at compile time.
#define LORVICK_COUNT(member) +1
constexpr int kAttributeCount = 0 LORVICK_ATTRIBUTE_MEMBERS(LORVICK_COUNT);
constexpr int kRoleCount = 0 LORVICK_ROLE_MEMBERS(LORVICK_COUNT);
constexpr int kNotificationCount = 0 LORVICK_NOTIFICATION_MEMBERS(LORVICK_COUNT);
constexpr int kSubroleCount = 0 LORVICK_SUBROLE_MEMBERS(LORVICK_COUNT);
constexpr int kActionCount = 0 LORVICK_ACTION_MEMBERS(LORVICK_COUNT);
#undef LORVICK_COUNT

// Every member maps to one raw text of its own, "AX…", and that text maps back to it.
template <class E>
void expectRoundTrips(int count) {
    std::set<std::string> texts;
    for (int index = 0; index < count; ++index) {
        // Relies on the members being numbered from 0 without gaps.
        const auto member = static_cast<E>(index);
        const std::string text(rawValue(member));
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix check.
        EXPECT_EQ(text.rfind("AX", 0), 0u) << text;
        EXPECT_TRUE(texts.insert(text).second) << "two members share " << text;
        EXPECT_EQ(fromRawValue<E>(text), member) << text;
    }
}

TEST(Vocabulary, EveryEnumerationHasItsMembersAndEachRoundTripsThroughItsRawText) {
    // These literals catch a member added or dropped by accident, which the computed counts alone
    // would simply follow; change them together with the lists.
    EXPECT_EQ(kAttributeCount, 158);
    EXPECT_EQ(kRoleCount, 55);
    EXPECT_EQ(kNotificationCount, 35);
    EXPECT_EQ(kSubroleCount, 29);
    EXPECT_EQ(kActionCount, 11);
    expectRoundTrips<Attribute>(kAttributeCount);
    expectRoundTrips<Role>(kRoleCount);
    expectRoundTrips<AXNotification>(kNotificationCount);
    expectRoundTrips<Subrole>(kSubroleCount);
    expectRoundTrips<Action>(kActionCount);
}

TEST(Vocabulary, RawTextsFollowTheRuleAndItsFourExceptions) {
    // The rule is AX followed by the member name with its first letter in upper case.
    EXPECT_EQ(rawValue(Role::menuBar), "AXMenuBar");
    EXPECT_EQ(rawValue(Attribute::extrasMenuBar), "AXExtrasMenuBar");
    EXPECT_EQ(rawValue(Attribute::children), "AXChildren");
    EXPECT_EQ(rawValue(Attribute::frame), "AXFrame");
    EXPECT_EQ(rawValue(Action::press), "AXPress");
    EXPECT_EQ(rawValue(AXNotification::mainWindowChanged), "AXMainWindowChanged");
    EXPECT_EQ(rawValue(Attribute::childrenInNavigationOrder), "AXChildrenInNavigationOrder");

    EXPECT_EQ(rawValue(AXNotification::uiElementDestroyed), "AXUIElementDestroyed");
    // switch and delete are C++ keywords, so those members carry a suffix that the raw text leaves
    // out.
    EXPECT_EQ(rawValue(Subrole::switchSubrole), "AXSwitch");
    EXPECT_EQ(fromRawValue<Subrole>("AXSwitch"), Subrole::switchSubrole);
    EXPECT_EQ(rawValue(Attribute::url), "AXURL");
    EXPECT_EQ(rawValue(Attribute::rtfForRangeParameterized), "AXRTFForRangeParameterized");
    EXPECT_EQ(rawValue(Action::deleteAction), "AXDelete");
}

TEST(Vocabulary, OneNameMayBelongToSeveralEnumerationsWithOneText) {
    EXPECT_EQ(rawValue(Attribute::window), rawValue(Role::window));
    EXPECT_EQ(rawValue(Attribute::closeButton), "AXCloseButton");
    EXPECT_EQ(rawValue(Subrole::closeButton), "AXCloseButton");
    // The type argument settles which enumeration is meant; the text alone cannot.
    EXPECT_EQ(fromRawValue<Attribute>("AXWindow"), Attribute::window);
    EXPECT_EQ(fromRawValue<Role>("AXWindow"), Role::window);
}

TEST(Vocabulary, OnlyTheExactTextGivesAMember) {
    EXPECT_EQ(fromRawValue<Role>("AXMenuBar"), Role::menuBar);
    for (const char* text : {"axmenubar", "AXMenuBar ", " AXMenuBar", "AXMENUBAR", "MenuBar", "", "AXNoSuchRole"}) {
        EXPECT_EQ(fromRawValue<Role>(text), std::nullopt) << '"' << text << '"';
    }
    // unknown is a member with a text of its own, not a fallback: unrecognised text gives nullopt,
    // as AXUnknown itself does for Attribute.
    EXPECT_EQ(fromRawValue<Role>("AXUnknown"), Role::unknown);
    EXPECT_EQ(fromRawValue<Subrole>("AXUnknown"), Subrole::unknown);
    EXPECT_EQ(fromRawValue<Attribute>("AXUnknown"), std::nullopt);
    EXPECT_EQ(fromRawValue<AXNotification>("AXUiElementDestroyed"), std::nullopt);
    EXPECT_EQ(fromRawValue<Attribute>("AXUrl"), std::nullopt);
}

TEST(Vocabulary, OrientationIsNumberedFromZeroToTwo) {
    EXPECT_EQ(rawValue(Orientation::unknown), 0);
    EXPECT_EQ(rawValue(Orientation::vertical), 1);
    EXPECT_EQ(rawValue(Orientation::horizontal), 2);
    EXPECT_EQ(fromRawValue<Orientation>(2), Orientation::horizontal);
    EXPECT_EQ(fromRawValue<Orientation>(0), Orientation::unknown);
    EXPECT_EQ(fromRawValue<Orientation>(3), std::nullopt);
    EXPECT_EQ(fromRawValue<Orientation>(-1), std::nullopt);
}

}  // namespace
}  // namespace vell::lorvick
