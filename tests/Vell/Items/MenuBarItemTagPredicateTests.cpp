/*
 * Checks the yes-or-no questions a tag answers about itself: whether it is a control item, can be
 * moved, can be hidden, or is a numbered Control Center slot. Each test hands a table of tags and
 * expected answers to expectEach(), together with the method to call. The tables pair the same
 * title with different namespaces, because the answers rest on both together. The last test fixes
 * the order of the list of control item tags.
 */
#include "Vell/Items/MenuBarItemTag.h"

#include <gtest/gtest.h>

namespace vell {
namespace {

using Namespace = MenuBarItemTag::Namespace;

const Namespace kExample = Namespace::string("com.example.app");
// An owner known only by a UUID, as opposed to one with a text name or the null namespace. The
// parse result is dereferenced unchecked, so the literal has to stay a valid UUID.
const Namespace kUnnamed = Namespace::uuid(*UUID::parse("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"));

struct PredicateCase {
    MenuBarItemTag tag;
    bool expected;
};

// Takes the method as a member pointer, so one loop serves every table. A predicate has to be
// const and take no arguments to fit. The tag's description in the message tells which row failed.
void expectEach(const std::vector<PredicateCase>& cases, bool (MenuBarItemTag::*predicate)() const) {
    for (const auto& [tag, expected] : cases) EXPECT_EQ((tag.*predicate)(), expected) << tag.description();
}

TEST(MenuBarItemTagPredicateTest, ControlItems) {
    // The three section titles count only under the application's own namespace:
    // "Vell.ControlItem.Hidden" from another application is refused. They are matched as whole
    // names, so "Vell.ControlItem.Other" is refused too. Window 12 and index 3 make no difference.
    expectEach(
        {
            {{Namespace::ownApp(), "Vell.Spacer.4F2A"}, false},
            {{Namespace::ownApp(), "Vell.ControlItem.Hidden"}, true},
            {{Namespace::ownApp(), "Vell.ControlItem.Visible", 12, 3}, true},
            {{Namespace::ownApp(), "Vell.ControlItem.AlwaysHidden"}, true},
            {{Namespace::ownApp(), "Vell.ControlItem.Other"}, false},
            {{Namespace::ownApp(), "Vell.Other.Spacer.1"}, true},
            {{kExample, "Vell.ControlItem.Hidden"}, false},
            {{kExample, "Other.Spacer.1"}, true},
            {{kExample, "Vell.Spacer.4F2A"}, true},
            {{kExample, "Spacer.1"}, false},
            {{kExample, "Item"}, false},
        },
        &MenuBarItemTag::isControlItem);
}

TEST(MenuBarItemTagPredicateTest, Movability) {
    // Namespace and title decide together. "BentoBox-0" stays put even with window 77 and index 2,
    // "BentoBox-1" can move, and a "Clock" that belongs to another application is an ordinary
    // item.
    expectEach(
        {
            {MenuBarItemTag::bentoBox(), false},
            {{Namespace::controlCenter(), "BentoBox-0", 77, 2}, false},
            {{Namespace::controlCenter(), "BentoBox-1"}, true},
            {MenuBarItemTag::clock(), false},
            {MenuBarItemTag::screenSharingSlot(), false},
            {MenuBarItemTag::screenCaptureSlot(), true},
            {MenuBarItemTag::gamePolicySlot(), true},
            {{Namespace::controlCenter(), "Item-0"}, true},
            {{kExample, "Clock"}, true},
            {MenuBarItemTag::visibleControlItem(), true},
        },
        &MenuBarItemTag::isMovable);
}

TEST(MenuBarItemTagPredicateTest, Hideability) {
    // "AudioVideoModule" also cannot be hidden when its owner is known only by a UUID, while
    // "FaceTime" is held back only under Control Center. A text name or the null namespace lifts
    // the limit for both rows that test it.
    expectEach(
        {
            {MenuBarItemTag::visibleControlItem(), false},
            {MenuBarItemTag::hiddenControlItem(), true},
            {MenuBarItemTag::audioVideoModule(), false},
            {{Namespace::controlCenter(), "FaceTime", 3, 1}, false},
            {MenuBarItemTag::screenCaptureSlot(), false},
            {MenuBarItemTag::gamePolicySlot(), false},
            {MenuBarItemTag::screenSharingSlot(), true},
            {MenuBarItemTag::clock(), true},
            {{kUnnamed, "AudioVideoModule"}, false},
            {{kUnnamed, "FaceTime"}, true},
            {{kExample, "AudioVideoModule"}, true},
            {{Namespace::null(), "AudioVideoModule"}, true},
        },
        &MenuBarItemTag::canBeHidden);
}

TEST(MenuBarItemTagPredicateTest, ControlCenterGenericItems) {
    // The title has to be exactly "Item-" followed by at least one digit and nothing else, so
    // "Item-1a" and the signed "Item-+1" fail. The namespace has to be Control Center's.
    expectEach(
        {
            {{Namespace::controlCenter(), "Item-12"}, true},
            {{Namespace::controlCenter(), "Item-0", 4, 1}, true},
            {{Namespace::controlCenter(), "Item-"}, false},
            {{Namespace::controlCenter(), "Item-1a"}, false},
            {{Namespace::controlCenter(), "Item--1"}, false},
            {{Namespace::controlCenter(), "Item-+1"}, false},
            {{Namespace::controlCenter(), "xItem-1"}, false},
            {{Namespace::controlCenter(), "item-1"}, false},
            {{Namespace::string("com.apple.SSMenuAgent"), "Item-3"}, false},
            {{kExample, "Item-3"}, false},
        },
        &MenuBarItemTag::isControlCenterGenericItem);
}

TEST(MenuBarItemTagPredicateTest, ControlItemTagsRunInSectionOrder) {
    const auto& tags = MenuBarItemTag::controlItemTags();
    // Has to stop the test on another size, because the lines below index the list up to 2.
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(tags[0], MenuBarItemTag::visibleControlItem());
    EXPECT_EQ(tags[1], MenuBarItemTag::hiddenControlItem());
    EXPECT_EQ(tags[2], MenuBarItemTag::alwaysHiddenControlItem());
}

}  // namespace
}  // namespace vell
