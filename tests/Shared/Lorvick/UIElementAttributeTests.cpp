/*
 * Covers reading, listing and writing attributes through the library, with the simulated world as
 * the source of truth. Tests plant values under raw platform names, then read them as typed
 * results or write them and look at the world again. Three outcomes are kept apart throughout: a
 * value, an empty optional when the attribute is missing or has no value, and a thrown code when
 * the type is wrong or the application is gone. The simulated application has two status items,
 * reached through its extras menu bar.
 */
#include "tests/Shared/Lorvick/LorvickFixture.h"

namespace vell::lorvick {
namespace {

using test::codeThrownBy;

using sim::AccessibilityElement;
using sim::AccessibilityValue;

class UIElementAttributeTest : public test::LorvickTest {
protected:
    sim::Pid mail = launch("com.example.mail");
    // Creation order fixes the positions used below: "inbox" is child 0 and "outbox" is child 1.
    sim::StatusItemID inbox = addItem(mail, "inbox");
    sim::StatusItemID outbox = addItem(mail, "outbox");

    AccessibilityElement inboxElement() const { return AccessibilityElement::statusItem(mail, inbox); }
    // Planting an empty optional makes an attribute that exists but has no value. Attributes are
    // read-only unless the last argument says otherwise.
    void plant(const std::string& name, std::optional<AccessibilityValue> value, bool settable = false) {
        world.plantAccessibilityAttribute(inboxElement(), name, std::move(value), settable);
    }
};

TEST_F(UIElementAttributeTest, ReadsEachStatusItemThroughItsApplicationsExtrasMenuBar) {
    sim::StatusButton button;
    button.title = "Inbox";
    world.setButton(inbox, button);
    // Help text goes on the second item alone, so the reads below would show values mixed up
    // between siblings.
    world.plantAccessibilityAttribute(AccessibilityElement::statusItem(mail, outbox), "AXHelp", "Sent mail");

    const auto extras = application(mail).attribute<UIElement>(Attribute::extrasMenuBar);
    ASSERT_TRUE(extras);
    EXPECT_EQ(extras->role(), Role::menuBar);
    const auto items = extras->arrayAttribute<UIElement>(Attribute::children);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 2u);
    const UIElement& first = items->at(0);
    const UIElement& second = items->at(1);
    EXPECT_EQ(first.attribute<Rect>("AXFrame"), frameOf(inbox));
    EXPECT_EQ(second.attribute<Rect>("AXFrame"), frameOf(outbox));
    EXPECT_EQ(first.attribute<bool>("AXEnabled"), true);
    EXPECT_EQ(first.attribute<std::string>("AXIdentifier"), "inbox");
    EXPECT_EQ(second.attribute<std::string>("AXIdentifier"), "outbox");
    EXPECT_EQ(first.attribute<std::string>("AXTitle"), "Inbox");
    EXPECT_EQ(first.attribute<std::string>("AXHelp"), std::nullopt);
    EXPECT_EQ(second.attribute<std::string>("AXHelp"), "Sent mail");
    EXPECT_EQ(first.role(), Role::menuBarItem);
    EXPECT_EQ(first.pid(), mail);
    // The parent comes back as a new wrapper, so equality has to depend on the element it stands
    // for and not on the wrapper.
    EXPECT_EQ(first.attribute<UIElement>(Attribute::parent), *extras);
}

TEST_F(UIElementAttributeTest, VellsOwnItemsAreTheChildrenOfItsExtrasMenuBar) {
    sim::StatusItemDescription description;
    description.autosaveName = "Vell.ControlItem.Visible";
    description.length = 30;
    // Created for the process of Vell itself, to show that its own items are found by the same
    // path as those of others.
    world.createStatusItem(vellPid(), description);

    const auto extras = application(vellPid()).attribute<UIElement>(Attribute::extrasMenuBar);
    ASSERT_TRUE(extras);
    const auto items = extras->arrayAttribute<UIElement>(Attribute::children);
    ASSERT_EQ(items->size(), 1u);
    EXPECT_EQ(items->front().attribute<std::string>(Attribute::identifier), "Vell.ControlItem.Visible");
    // The missing menu bar is an empty optional, so callers must check it before asking for
    // children.
    EXPECT_EQ(application(launch("com.example.plain")).attribute<UIElement>(Attribute::extrasMenuBar), std::nullopt)
        << "an application without items has no extras menu bar";
}

TEST_F(UIElementAttributeTest, GivesEachKindOfValueAsItsOwnTypeAndFailsForAnyOther) {
    // One attribute for each kind of value the simulated item would not have by itself; the names
    // serve as slots, and the types matter more than their usual meaning.
    plant("AXSelectedTextRange", AXRange{2, 5});
    plant("AXValue", AXErrorValue{AXErrorCode::cannotComplete});
    plant("AXIndex", 7);
    plant("AXValueDescription", 0.25);
    plant("AXLinkedUIElements", AccessibilityValue::List{"one", 2});
    plant("AXAllowedValues", AccessibilityValue::Dictionary{{"key", "value"}});
    const UIElement item = itemElement(mail, 0);

    EXPECT_EQ(item.attribute<Rect>(Attribute::frame), frameOf(inbox));
    EXPECT_EQ(item.attribute<Point>(Attribute::position), frameOf(inbox).origin);
    EXPECT_EQ(item.attribute<Size>(Attribute::size), frameOf(inbox).size);
    EXPECT_EQ(item.attribute<AXRange>(Attribute::selectedTextRange), (AXRange{2, 5}));
    // Here an error is the value that was read, not the outcome of the read, so it is returned and
    // not thrown.
    EXPECT_EQ(item.attribute<AXError>(Attribute::value), AXError(AXErrorCode::cannotComplete));
    EXPECT_EQ(item.attribute<std::int64_t>(Attribute::index), 7);
    // The planted integer 7 reads as 7 and as 7.0, so callers that want a number need not know how
    // it was stored.
    EXPECT_EQ(item.attribute<double>(Attribute::index), 7.0) << "an integer is a number too";
    EXPECT_EQ(item.attribute<double>(Attribute::valueDescription), 0.25);
    EXPECT_EQ(item.attribute<std::string>(Attribute::identifier), "inbox");
    EXPECT_EQ(item.attribute<bool>(Attribute::enabled), true);
    EXPECT_EQ(*item.attribute<AXObject::Dictionary>(Attribute::allowedValues)->at("key").as<std::string>(), "value");

    // A list is not unpacked entry by entry by a plain read: it stays a list of platform objects.
    const auto list = item.attribute<AXObject::List>(Attribute::linkedUIElements);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    // Each entry is converted when asked for, which lets one list hold a string and an integer.
    EXPECT_EQ(*list->at(0).as<std::string>(), "one");
    EXPECT_EQ(*list->at(1).as<std::int64_t>(), 2);

    const auto illegal = [&](const std::function<void()>& read) { return codeThrownBy(read); };
    EXPECT_EQ(illegal([&] { item.attribute<std::string>(Attribute::frame); }), AXErrorCode::illegalArgument);
    // A position is a point, and it is not widened to a rectangle: the requested type has to match
    // the stored kind.
    EXPECT_EQ(illegal([&] { item.attribute<Rect>(Attribute::position); }), AXErrorCode::illegalArgument);
    EXPECT_EQ(illegal([&] { item.attribute<bool>(Attribute::identifier); }), AXErrorCode::illegalArgument);
    EXPECT_EQ(illegal([&] { item.attribute<UIElement>(Attribute::title); }), AXErrorCode::illegalArgument);
    // Reading as the general value type puts off the choice of type, so this read succeeds
    // whatever the kind, and the conversion comes after.
    const auto any = item.attribute<AttributeValue>(Attribute::frame);
    ASSERT_TRUE(any);
    EXPECT_EQ(any->as<Rect>(), frameOf(inbox));
}

TEST_F(UIElementAttributeTest, AMissingValueIsEmptyButAnApplicationThatQuitFails) {
    const UIElement item = itemElement(mail, 0);
    const UIElement app = application(mail);
    // An unknown attribute and a known one without a value look the same to a reader: both are
    // empty.
    EXPECT_EQ(item.attribute<std::string>("AXNoSuchAttribute"), std::nullopt);
    EXPECT_EQ(item.attribute<std::string>(Attribute::help), std::nullopt) << "an attribute without a value";
    EXPECT_EQ(item.arrayAttribute<UIElement>("AXNoSuchAttribute"), std::nullopt);

    world.quit(mail);
    EXPECT_EQ(codeThrownBy([&] { item.attribute<Rect>(Attribute::frame); }), AXErrorCode::invalidUIElement);
    // The same name gave an empty result while the application ran. Now the dead element decides
    // the outcome, so a caller can tell a missing value from a missing application.
    EXPECT_EQ(codeThrownBy([&] { item.attribute<std::string>("AXNoSuchAttribute"); }), AXErrorCode::invalidUIElement);
    EXPECT_EQ(codeThrownBy([&] { app.attribute<std::string>(Attribute::title); }), AXErrorCode::invalidUIElement);
    // Even the process identifier is refused once the application has quit.
    EXPECT_EQ(codeThrownBy([&] { app.pid(); }), AXErrorCode::invalidUIElement);
    EXPECT_EQ(codeThrownBy([&] { app.attributesAsStrings(); }), AXErrorCode::invalidUIElement);
}

TEST_F(UIElementAttributeTest, ListsComeEntryByEntryInThePlatformsOrder) {
    const UIElement extras = *application(mail).attribute<UIElement>(Attribute::extrasMenuBar);
    const auto identifiers = [](const std::vector<UIElement>& items) {
        std::vector<std::string> names;
        for (const UIElement& item : items) names.push_back(*item.attribute<std::string>(Attribute::identifier));
        return names;
    };
    EXPECT_THAT(identifiers(*extras.arrayAttribute<UIElement>(Attribute::children)), testing::ElementsAre("inbox", "outbox"));
    // Starts at index 1 and asks for up to 5 entries. With two children one is left, so the range
    // is cut short without an error.
    EXPECT_THAT(identifiers(*extras.valuesForAttribute<UIElement>(Attribute::children, 1, 5)), testing::ElementsAre("outbox"));
    EXPECT_THAT(identifiers(*extras.valuesForAttribute<UIElement>(Attribute::children, 0, 1)), testing::ElementsAre("inbox"));
    EXPECT_EQ(extras.valuesForAttribute<UIElement>("AXNoSuchAttribute", 0, 1), std::nullopt);
    EXPECT_EQ(extras.valueCountForAttribute(Attribute::children), 2);

    const UIElement item = itemElement(mail, 0);
    EXPECT_EQ(codeThrownBy([&] { item.arrayAttribute<UIElement>(Attribute::frame); }), AXErrorCode::illegalArgument)
        << "not a list";
    // One entry of the wrong type fails the whole read; entries are not skipped.
    EXPECT_EQ(codeThrownBy([&] { extras.arrayAttribute<Rect>(Attribute::children); }), AXErrorCode::illegalArgument)
        << "entries of another type";
    // Index 3 lies beyond the two children, and this throws where a count that is too large was
    // cut short.
    EXPECT_EQ(codeThrownBy([&] { extras.valuesForAttribute<UIElement>(Attribute::children, 3, 1); }),
              AXErrorCode::illegalArgument);
    // Counting something that is not a list gives an empty result, whereas reading it as a list
    // threw above.
    EXPECT_EQ(item.valueCountForAttribute(Attribute::frame), std::nullopt) << "not a list";
    EXPECT_EQ(item.valueCountForAttribute("AXNoSuchAttribute"), std::nullopt);
    // Counting differs from reading here: an attribute that exists without a value throws, though
    // a read of it is empty.
    EXPECT_EQ(codeThrownBy([&] { item.valueCountForAttribute(Attribute::help); }), AXErrorCode::noValue);
}

TEST_F(UIElementAttributeTest, ListsTheAttributesItHasAndSkipsNamesItDoesNotKnow) {
    // A name without a member in the enumeration, to tell the raw list from the typed one.
    plant("AXSomethingNew", "value");
    const UIElement item = itemElement(mail, 0);
    const auto names = item.attributesAsStrings();
    EXPECT_THAT(names, testing::IsSupersetOf({"AXRole", "AXFrame", "AXEnabled", "AXIdentifier", "AXTitle", "AXHelp",
                                             "AXSomethingNew"}));
    const auto attributes = item.attributes();
    // The typed list is shorter by exactly the planted name; with 12 raw names it would hold 11.
    EXPECT_EQ(attributes.size(), names.size() - 1);
    EXPECT_THAT(attributes, testing::Contains(Attribute::frame));
    EXPECT_THAT(lorvickMessages(), testing::ElementsAre("Unrecognized attribute: AXSomethingNew"));
    // Logged at debug level, unlike the unknown notification names, which are errors.
    EXPECT_EQ(logs.records().back().level, LogLevel::debug);
    EXPECT_EQ(logs.records().back().subsystem, "Lorvick");

    EXPECT_TRUE(item.parameterizedAttributesAsStrings().empty());
    EXPECT_TRUE(item.parameterizedAttributes().empty());
    // The element has no parameterized attributes, so the read is empty and does not throw, as
    // with a plain unknown attribute.
    EXPECT_EQ(item.parameterizedAttribute<std::string>("AXStringForRangeParameterized", AXRange{0, 1}), std::nullopt);
}

TEST_F(UIElementAttributeTest, TellsWhichAttributesItSupportsAndWhichCanBeSet) {
    const UIElement item = itemElement(mail, 0);
    // Support is about the name being present, so an empty read alone does not prove that an
    // attribute is unsupported.
    EXPECT_TRUE(item.attributeIsSupported(Attribute::help)) << "supported, though without a value";
    EXPECT_TRUE(item.attributeIsSupported(Attribute::frame));
    EXPECT_FALSE(item.attributeIsSupported("AXNoSuchAttribute"));

    const UIElement app = application(mail);
    EXPECT_TRUE(app.attributeIsSettable(Attribute::frontmost));
    EXPECT_FALSE(app.attributeIsSettable(Attribute::role));
    // An unknown attribute counts as not settable and raises no error, but a dead application
    // still throws below.
    EXPECT_FALSE(app.attributeIsSettable("AXNoSuchAttribute"));

    world.quit(mail);
    EXPECT_EQ(codeThrownBy([&] { item.attributeIsSupported(Attribute::frame); }), AXErrorCode::invalidUIElement);
    EXPECT_EQ(codeThrownBy([&] { app.attributeIsSettable(Attribute::frontmost); }), AXErrorCode::invalidUIElement);
}

TEST_F(UIElementAttributeTest, WritesPackedValuesToTheApplication) {
    const sim::WindowNumber number = world.openWindow(mail, "Inbox", makeRect(100, 100, 400, 300));
    const UIElement window = application(mail).windows()->front();
    // The window starts at (100, 100) with size 400 by 300. The first write moves its origin to
    // (40, 60), the second resizes it to 500 by 200, and neither disturbs the other half.
    window.setAttribute(Attribute::position, Point{40, 60});
    window.setAttribute(Attribute::size, Size{500, 200});
    EXPECT_EQ(world.windows().find(number)->bounds, makeRect(40, 60, 500, 200));

    const UIElement app = application(mail);
    // Writing this attribute has an effect beyond the stored value: the world's frontmost
    // application changes.
    app.setAttribute(Attribute::frontmost, true);
    EXPECT_EQ(world.frontmost(), mail);
    app.setAttribute(Attribute::enhancedUserInterface, true);
    EXPECT_EQ(app.attribute<bool>(Attribute::enhancedUserInterface), true);

    // The last argument makes the range writable; without it the write below would be refused.
    plant("AXSelectedTextRange", AXRange{0, 0}, true);
    const UIElement item = itemElement(mail, 0);
    item.setAttribute(Attribute::selectedTextRange, AXRange{3, 4});
    EXPECT_EQ(item.attribute<AXRange>(Attribute::selectedTextRange), (AXRange{3, 4}));

    // The attribute is settable but expects a point, so the string is refused with the same code
    // as a write to a read-only attribute.
    EXPECT_EQ(codeThrownBy([&] { window.setAttribute(Attribute::position, "here"); }), AXErrorCode::illegalArgument);
    EXPECT_EQ(codeThrownBy([&] { item.setAttribute(Attribute::title, "Renamed"); }), AXErrorCode::illegalArgument)
        << "not settable";
    // Reads turn this code into an empty result, but a write has no such result to give, so it
    // throws.
    EXPECT_EQ(codeThrownBy([&] { item.setAttribute("AXNoSuchAttribute", 1); }), AXErrorCode::attributeUnsupported);
}

TEST_F(UIElementAttributeTest, WritesAnElementAsItsPlatformElementEvenWhenItIsItsOwnValue) {
    // Writable and without a value at first, so whatever is read later must come from the writes
    // below.
    plant("AXTitleUIElement", std::nullopt, true);
    const UIElement item = itemElement(mail, 0);
    const UIElement other = itemElement(mail, 1);
    item.setAttribute(Attribute::titleUIElement, other);
    EXPECT_EQ(item.attribute<UIElement>(Attribute::titleUIElement), other);
    // Target and value are now the same element. Calls on one element wait for each other, so a
    // write that held the target and then waited for the value could end up waiting for itself.
    item.setAttribute(Attribute::titleUIElement, item);
    EXPECT_EQ(item.attribute<UIElement>(Attribute::titleUIElement), item);
}

}  // namespace
}  // namespace vell::lorvick
