/*
 * Covers when two tags are equal, how they hash, and the texts they give. Namespace, title and
 * instance index count in every comparison, while the window identifier counts only when the
 * namespace is not one of a fixed set of well-known ones. Hashing has to follow the same rule, or
 * equal tags would be lost in hashed containers, which the set test shows. The last table sets the
 * three text forms of one tag side by side.
 */
#include "Vell/Items/MenuBarItemTag.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace vell {
namespace {

using Namespace = MenuBarItemTag::Namespace;

Namespace named(const char* text) { return Namespace::string(text); }

const UUID kOwnerUUID = *UUID::parse("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");

// Short form for the tables below: without further arguments a tag has no window and index 0.
MenuBarItemTag tag(Namespace owner, std::string title, std::optional<WindowID> windowID = std::nullopt,
                   std::int64_t instanceIndex = 0) {
    return MenuBarItemTag{std::move(owner), std::move(title), windowID, instanceIndex};
}

TEST(MenuBarItemTagTest, OutsideABundleTheOwnNamespaceIsTheDefaultIdentifier) {
    EXPECT_EQ(Namespace::ownApp(), named("com.dravik.Vell"));
    EXPECT_EQ(MenuBarItemTag::hiddenControlItem().tagIdentifier(), "com.dravik.Vell:Vell.ControlItem.Hidden");
}

TEST(MenuBarItemTagTest, WellKnownNamespacesIgnoreTheWindow) {
    // The last three owners are built from plain text, so it is the text of the name that makes a
    // namespace well known, not the function that made it.
    for (const auto& owner :
         {Namespace::ownApp(), Namespace::controlCenter(), Namespace::systemUIServer(), Namespace::textInputMenuAgent(),
          Namespace::weatherMenu(), Namespace::passwordsMenuBarExtra(), named("com.apple.screencaptureui"),
          named("com.apple.SSMenuAgent"), named("GamePolicyAgent")}) {
        const auto first = tag(owner, "Item", 5);
        const auto second = tag(owner, "Item", 6);
        EXPECT_TRUE(first.isWellKnownNamespace()) << owner.description();
        EXPECT_EQ(first, second) << owner.description();
        // A tag without any window equals one with window 5 here, so a tag can be written by hand
        // and compared with one read from the screen.
        EXPECT_EQ(first, tag(owner, "Item")) << owner.description();
        // Equal tags have to hash alike, so the window must stay out of the hash wherever equality
        // ignores it.
        EXPECT_EQ(first.hash(), second.hash()) << owner.description();
    }
}

TEST(MenuBarItemTagTest, OtherNamespacesCountTheWindow) {
    // Two of these only resemble Control Center's name, one by an added ending and one by capital
    // letters. The name has to match exactly, otherwise their windows would be ignored as well.
    for (const auto& owner : {named("com.example.app"), named("com.apple.controlcenter.helper"),
                              named("com.apple.ControlCenter"), Namespace::uuid(kOwnerUUID), Namespace::null()}) {
        EXPECT_FALSE(tag(owner, "Item").isWellKnownNamespace()) << owner.description();
        EXPECT_NE(tag(owner, "Item", 5), tag(owner, "Item", 6)) << owner.description();
        // Having no window is a value of its own and not a wildcard: it differs from window 5.
        EXPECT_NE(tag(owner, "Item"), tag(owner, "Item", 5)) << owner.description();
        EXPECT_EQ(tag(owner, "Item", 5), tag(owner, "Item", 5)) << owner.description();
        EXPECT_EQ(tag(owner, "Item", 5).hash(), tag(owner, "Item", 5).hash()) << owner.description();
    }
}

TEST(MenuBarItemTagTest, NamespacesDifferByCaseEvenWithTheSameText) {
    // The kind of a namespace counts besides its text. Both of these print as "null", so comparing
    // descriptions would wrongly take them for the same.
    EXPECT_NE(named("null"), Namespace::null());
    EXPECT_EQ(named("null").description(), Namespace::null().description());
    EXPECT_NE(named(kOwnerUUID.string().c_str()), Namespace::uuid(kOwnerUUID));
    // UUIDs are compared by value, so the case of the letters they were parsed from is lost.
    EXPECT_EQ(Namespace::uuid(kOwnerUUID), Namespace::uuid(*UUID::parse("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9")));
    EXPECT_NE(tag(named("null"), "Item"), tag(Namespace::null(), "Item"));
}

TEST(MenuBarItemTagTest, TitleAndIndexAlwaysCount) {
    const auto clock = MenuBarItemTag::clock();
    EXPECT_NE(clock, tag(Namespace::controlCenter(), "clock"));
    EXPECT_NE(clock, tag(Namespace::controlCenter(), "Clock", std::nullopt, 1));
    EXPECT_NE(clock, tag(named("com.example.app"), "Clock"));
}

TEST(MenuBarItemTagTest, EqualTagsMeetInAHashedSet) {
    std::unordered_set<MenuBarItemTag> tags = {
        tag(Namespace::controlCenter(), "WiFi", 5), tag(Namespace::controlCenter(), "WiFi", 6),
        tag(Namespace::controlCenter(), "WiFi"),    tag(named("com.example.app"), "Item", 5),
        tag(named("com.example.app"), "Item", 6),   tag(named("com.example.app"), "Item"),
    };
    // The three WiFi tags fall together because their namespace ignores the window, while the
    // other application's three stay apart: 1 + 3 = 4.
    EXPECT_EQ(tags.size(), 4u);
    // Window 99 was never inserted. It is found under Control Center all the same, and not under
    // the other application.
    EXPECT_TRUE(tags.contains(tag(Namespace::controlCenter(), "WiFi", 99)));
    EXPECT_FALSE(tags.contains(tag(named("com.example.app"), "Item", 99)));
}

struct TextFormCase {
    MenuBarItemTag tag;
    const char* description;
    const char* tagIdentifier;
    const char* baseTagIdentifier;
};

TEST(MenuBarItemTagTest, TextForms) {
    // An index is written only above 0, so -1 leaves no trace. The description drops an empty
    // title together with its colon, whereas the identifier keeps both: an empty title with index
    // 2 gives "com.apple.controlcenter:2" in one and "com.apple.controlcenter::2" in the other.
    // The window appears only in the description, and only outside well-known namespaces. The base
    // form leaves the index out.
    const std::vector<TextFormCase> cases = {
        {tag(named("com.example.app"), "Item", 42), "com.example.app:Item (windowID: 42)", "com.example.app:Item",
         "com.example.app:Item"},
        {tag(Namespace::controlCenter(), "", 42, 2), "com.apple.controlcenter:2", "com.apple.controlcenter::2",
         "com.apple.controlcenter:"},
        {tag(Namespace::controlCenter(), "WiFi", 42, 1), "com.apple.controlcenter:WiFi:1",
         "com.apple.controlcenter:WiFi:1", "com.apple.controlcenter:WiFi"},
        {tag(named("com.example.app"), "Item", std::nullopt, -1), "com.example.app:Item", "com.example.app:Item",
         "com.example.app:Item"},
        {tag(named("com.example.app"), "a:b", 7, 3), "com.example.app:a:b:3 (windowID: 7)", "com.example.app:a:b:3",
         "com.example.app:a:b"},
        {tag(Namespace::uuid(kOwnerUUID), "Item", 9), "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9:Item (windowID: 9)",
         "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9:Item", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9:Item"},
        {tag(Namespace::null(), "Item"), "null:Item", "null:Item", "null:Item"},
        {tag(Namespace::null(), ""), "null", "null:", "null:"},
        {tag(named(""), "Item", std::nullopt, 10), ":Item:10", ":Item:10", ":Item"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(testCase.tag.description(), testCase.description);
        EXPECT_EQ(testCase.tag.tagIdentifier(), testCase.tagIdentifier) << testCase.description;
        EXPECT_EQ(testCase.tag.baseTagIdentifier(), testCase.baseTagIdentifier) << testCase.description;
    }
}

}  // namespace
}  // namespace vell
