/*
 * Checks how an element reads several attributes in one call, in a strict form that throws and a
 * lenient form that returns what it could read, and what such a read reports to the diagnostics
 * handler. The fixtures launch a simulated mail application with one status item titled Inbox,
 * plant values or arm faults in that world, then read through the item's element. The diagnostics
 * tests extend the same fixture, install a recording handler and compare its lines. An element has
 * to be looked up before its application quits, since quitting is what makes it invalid.
 */
#include "Shared/Lorvick/AXBatchDiagnostics.h"
#include "tests/Shared/Lorvick/LorvickFixture.h"

#include <mutex>

namespace vell::lorvick {
namespace {

using test::codeThrownBy;

using sim::AccessibilityElement;

class UIElementBatchTest : public test::LorvickTest {
protected:
    // The member initialisers of mail and inbox run before this body, so the item already exists
    // when its button gets a title.
    UIElementBatchTest() {
        sim::StatusButton button;
        button.title = "Inbox";
        world.setButton(inbox, button);
    }

    sim::Pid mail = launch("com.example.mail");
    // Must stay declared after mail, because members are initialised in declaration order and
    // addItem needs the pid.
    sim::StatusItemID inbox = addItem(mail, "inbox");

    void plant(const std::string& name, sim::AccessibilityValue value) {
        world.plantAccessibilityAttribute(AccessibilityElement::statusItem(mail, inbox), name, std::move(value));
    }
    // Names come out in the map's own order, not the order asked for: a request for AXTitle and
    // then AXIdentifier yields AXIdentifier first.
    static std::vector<std::string> keys(const auto& values) {
        std::vector<std::string> names;
        for (const auto& [key, value] : values) names.emplace_back(key);
        return names;
    }
};

TEST_F(UIElementBatchTest, LeavesOutWhatTheElementDoesNotHaveAndFailsOnAnyOtherError) {
    const UIElement item = itemElement(mail, 0);
    const auto values = item.getMultipleAttributes(std::vector<std::string>{"AXTitle", "AXNoSuchAttribute", "AXIdentifier"});
    EXPECT_THAT(keys(values), testing::ElementsAre("AXIdentifier", "AXTitle"));
    EXPECT_EQ(values.at("AXTitle").as<std::string>(), "Inbox");
    EXPECT_EQ(values.at("AXIdentifier").as<std::string>(), "inbox");
    EXPECT_EQ(item.getMultipleAttributes(std::vector<std::string>{"AXHelp"}).size(), 0u) << "no value is left out too";

    // The planted error answers only one of the three names, yet the strict form throws and the
    // two good values are lost with it.
    plant("AXValue", AXErrorValue{AXErrorCode::cannotComplete});
    EXPECT_EQ(codeThrownBy([&] { item.getMultipleAttributes(Attribute::title, Attribute::value, Attribute::identifier); }),
              AXErrorCode::cannotComplete);
}

TEST_F(UIElementBatchTest, TheLenientFormGivesWhatItCouldRead) {
    plant("AXValue", AXErrorValue{AXErrorCode::cannotComplete});
    const UIElement item = itemElement(mail, 0);
    const auto values = item.attributeValues({Attribute::title, Attribute::value, Attribute::identifier});
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values.at(Attribute::title).as<std::string>(), "Inbox");
    EXPECT_EQ(values.at(Attribute::identifier).as<std::string>(), "inbox");
    EXPECT_EQ(item.attributeValues({Attribute::title, Attribute::help}).size(), 1u);

    // Once the application is gone the two forms part ways: the lenient one returns an empty map,
    // the strict one throws.
    world.quit(mail);
    EXPECT_TRUE(item.attributeValues({Attribute::title}).empty());
    EXPECT_EQ(codeThrownBy([&] { item.getMultipleAttributes(Attribute::title); }), AXErrorCode::invalidUIElement);
}

TEST_F(UIElementBatchTest, OnlyTheLenientFormUnpacksListsEntryByEntry) {
    const UIElement extras = *application(mail).attribute<UIElement>(Attribute::extrasMenuBar);
    const auto strict = extras.getMultipleAttributes(Attribute::children);
    // The list type depends on the form: AXObject::List here, AttributeValue::List from the
    // lenient read below, whose entries can each be read as an element.
    EXPECT_TRUE(strict.at(Attribute::children).as<AXObject::List>()) << "a list of platform objects";

    const auto lenient = extras.attributeValues({Attribute::children, Attribute::role});
    const auto children = lenient.at(Attribute::children).as<AttributeValue::List>();
    ASSERT_TRUE(children);
    ASSERT_EQ(children->size(), 1u);
    EXPECT_EQ(children->front().as<UIElement>(), itemElement(mail, 0));
    EXPECT_EQ(lenient.at(Attribute::role).as<std::string>(), "AXMenuBar");
}

TEST_F(UIElementBatchTest, ANameAskedForTwiceKeepsItsLastValue) {
    const auto values = itemElement(mail, 0).getMultipleAttributes({Attribute::title, Attribute::identifier, Attribute::title});
    EXPECT_EQ(values.size(), 2u);
    EXPECT_EQ(values.at(Attribute::title).as<std::string>(), "Inbox");
}

TEST_F(UIElementBatchTest, InspectionListsEveryAttributeOrSaysTheElementIsInvalid) {
    const UIElement item = itemElement(mail, 0);
    const std::string text = item.inspect();
    EXPECT_THAT(text, testing::HasSubstr("AXIdentifier: inbox"));
    EXPECT_THAT(text, testing::HasSubstr("AXTitle: Inbox"));
    EXPECT_THAT(text, testing::HasSubstr("AXEnabled: true"));
    world.quit(mail);
    EXPECT_EQ(item.inspect(), "InvalidUIElement");
}

// Batch numbers count for the whole process, so each test counts from where the previous ones left them.
class BatchDiagnosticsTest : public UIElementBatchTest {
protected:
    // Turns a test's own batch number, counted from 1, into the process-wide one. If the sequence
    // stood at 7 when the fixture was built, first is 8, so id(1) ends in 8 and id(2) in 9.
    std::string id(std::uint64_t batch) const { return "AXBatchBridge id=" + std::to_string(first + batch - 1); }

    const std::uint64_t first = AXBatchDiagnostics::sequence() + 1;

    void record() {
        // The handler appends under the same lock that recorded takes, so a line may arrive on
        // another thread than the one that checks it.
        AXBatchDiagnostics::setHandler([this](const std::string& line) {
            std::lock_guard lock(mutex);
            lines.push_back(line);
        });
    }
    std::vector<std::string> recorded() {
        std::lock_guard lock(mutex);
        return lines;
    }

    std::mutex mutex;
    std::vector<std::string> lines;
};

TEST_F(BatchDiagnosticsTest, WithoutAHandlerNoLineIsMadeAndNoNumberTaken) {
    const UIElement item = itemElement(mail, 0);
    item.getMultipleAttributes(Attribute::title);
    item.attributeValues({Attribute::title});
    EXPECT_FALSE(AXBatchDiagnostics::handler());
    EXPECT_EQ(AXBatchDiagnostics::sequence(), first - 1);
}

TEST_F(BatchDiagnosticsTest, EachBatchReadGetsANumberAndABeforeAndAnAfterLine) {
    record();
    const UIElement item = itemElement(mail, 0);
    item.getMultipleAttributes(std::vector<std::string>{"AXTitle", "AXNoSuchAttribute", "AXIdentifier"});
    item.attributeValues({Attribute::role});
    const std::string pid = std::to_string(mail);
    // requested is the number of names passed in. count is the number of answers, not of values
    // handed back: the first read has count=3 in both lines, although the strict form leaves out
    // the unknown attribute and returns two values.
    EXPECT_THAT(recorded(), testing::ElementsAre(
                                id(1) + " phase=before uptime=3600.0 ownerPID=" + pid +
                                    " bundle=com.example.mail requested=3 attributes=AXTitle,AXNoSuchAttribute,AXIdentifier"
                                    " resultType=19 expectedType=19 count=3",
                                id(1) + " phase=after count=3",
                                id(2) + " phase=before uptime=3600.0 ownerPID=" + pid +
                                    " bundle=com.example.mail requested=1 attributes=AXRole resultType=19 expectedType=19"
                                    " count=1",
                                id(2) + " phase=after count=1"));
    EXPECT_EQ(AXBatchDiagnostics::sequence(), first + 1);
}

TEST_F(BatchDiagnosticsTest, ListsTheFirstSixteenNamesEachCutToEightyCharactersOnOneLine) {
    record();
    std::vector<std::string> names{"AXFirst\nSecond\rThird", std::string(100, 'A')};
    for (int index = 2; index < 20; ++index) names.push_back("AXName" + std::to_string(index));
    itemElement(mail, 0).getMultipleAttributes(names);

    const std::string before = recorded().at(0);
    EXPECT_THAT(before, testing::HasSubstr(" requested=20 "));
    // Newline and carriage return each become one space, and the hundred letters are cut to
    // eighty. With indices 2 to 15 appended the list has sixteen names; matching the resultType
    // text right after it proves that no seventeenth follows.
    std::string listed = "AXFirst Second Third," + std::string(80, 'A');
    for (int index = 2; index < 16; ++index) listed += ",AXName" + std::to_string(index);
    EXPECT_THAT(before, testing::HasSubstr(" attributes=" + listed + " resultType="));
}

TEST_F(BatchDiagnosticsTest, AnUnreadableProcessAndAnAnswerThatIsNoListAreReportedAsSuch) {
    record();
    // The first fault turns the owner into -1 and unknown, the second makes the answer something
    // other than a list, shown as count=n/a before and count=0 after. Neither makes the strict
    // read throw; it returns an empty map.
    world.faults().arm({.call = "accessibility.pid", .errorCode = static_cast<std::int32_t>(AXErrorCode::cannotComplete)});
    world.faults().arm({.call = "accessibility.multipleAttributeValues", .kind = sim::FaultKind::missingValue});
    EXPECT_TRUE(itemElement(mail, 0).getMultipleAttributes(Attribute::title).empty());
    EXPECT_THAT(recorded(), testing::ElementsAre(id(1) + " phase=before uptime=3600.0 ownerPID=-1 bundle=unknown requested=1"
                                                         " attributes=AXTitle resultType=16 expectedType=19 count=n/a",
                                                 id(1) + " phase=after count=0"));
}

TEST_F(BatchDiagnosticsTest, AFailedBatchReadReportsNothing) {
    record();
    const UIElement item = itemElement(mail, 0);
    world.quit(mail);
    EXPECT_TRUE(item.attributeValues({Attribute::title}).empty());
    // A failed read leaves no before line either and takes no number, so failures cause no gaps in
    // the numbering.
    EXPECT_TRUE(recorded().empty());
    EXPECT_EQ(AXBatchDiagnostics::sequence(), first - 1);
}

}  // namespace
}  // namespace vell::lorvick
