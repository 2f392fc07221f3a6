/*
 * Checks how elements are tied to the platform objects behind them: what state they share, when
 * two are equal, how they are found and how they describe themselves. Elements of one object share
 * a recorded messaging time-out, while equality looks at what the object refers to. The default
 * time-out is applied when an object first gets an element, so tests set it, and arm a fault for
 * it, before building one. The remaining tests ask the simulated world for applications, windows
 * and points on the screen.
 */
#include "Platform/Accessibility/AXPlatformElement.h"
#include "Shared/Lorvick/ElementStorage.h"
#include "tests/Shared/Lorvick/LorvickFixture.h"

#include <thread>

namespace vell::lorvick {
namespace {

using test::codeThrownBy;

using sim::AccessibilityElement;

class UIElementIdentityTest : public test::LorvickTest {
protected:
    sim::Pid mail = launch("com.example.mail");

    // Arm this right before the call it is meant for, as building an element may itself apply the
    // default time-out and use the fault up.
    void failNextTimeout(AXErrorCode code) {
        world.faults().arm({.call = "accessibility.setMessagingTimeout", .errorCode = static_cast<std::int32_t>(code)});
    }
};

TEST_F(UIElementIdentityTest, ElementsOfOneObjectShareTheirTimeOutAndGetTheDefaultOnce) {
    UIElement::setDefaultMessagingTimeout(3);
    const AXUIElementRef object = accessibility.createApplication(mail);
    const UIElement first(object);
    EXPECT_EQ(first.messagingTimeout(), 3);
    failNextTimeout(AXErrorCode::failure);
    const UIElement second(object);
    EXPECT_TRUE(lorvickMessages().empty()) << "the default is not applied again, so the armed failure stays unused";
    EXPECT_FALSE(world.faults().empty());
    // Without this the unused failure would hit the explicit time-out set next.
    world.faults().clear();
    second.setMessagingTimeout(5);
    EXPECT_EQ(first.messagingTimeout(), 5);
}

TEST_F(UIElementIdentityTest, ElementsOfTwoObjectsForOneElementAreEqualButKeepTheirOwnTimeOuts) {
    const UIElement first(accessibility.createApplication(mail));
    const UIElement second(accessibility.createApplication(mail));
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, first);
    EXPECT_FALSE(first == application(launch("com.example.notes")));
    first.setMessagingTimeout(2);
    EXPECT_EQ(second.messagingTimeout(), 0);
    EXPECT_EQ(first.currentMessagingTimeout(), 2);
}

TEST_F(UIElementIdentityTest, ADefaultThatCannotBeAppliedIsLoggedUnlessTheElementIsGone) {
    UIElement::setDefaultMessagingTimeout(3);
    failNextTimeout(AXErrorCode::failure);
    const UIElement unlucky(accessibility.createApplication(mail));
    // The constructor does not throw when the default is refused; the element exists and records
    // 0, not the 3 that was asked for.
    EXPECT_EQ(unlucky.messagingTimeout(), 0);
    EXPECT_THAT(lorvickMessages(), testing::ElementsAre("Could not apply default messaging timeout: AXError.Failure"));
    EXPECT_EQ(logs.records().back().level, LogLevel::debug);

    // No process has this pid here, but forKnownProcessID accepts it unchecked, so the default
    // cannot be applied and the element keeps 0.
    const auto gone = UIElement::forKnownProcessID(99999);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->messagingTimeout(), 0);
    EXPECT_EQ(lorvickMessages().size(), 1u) << "an element that is gone is not worth a line";
}

TEST_F(UIElementIdentityTest, TimeOutsAtOrBelowZeroMeanNone) {
    const UIElement app = application(mail);
    app.setMessagingTimeout(2);
    // Starting from 2 shows that -1 clears a time-out in force rather than being ignored.
    app.setMessagingTimeout(-1);
    EXPECT_EQ(app.messagingTimeout(), 0);

    UIElement::setDefaultMessagingTimeout(-5);
    EXPECT_EQ(UIElement::defaultMessagingTimeout(), 0);
    EXPECT_EQ(application(mail).messagingTimeout(), 0);
}

TEST_F(UIElementIdentityTest, AFailedTimeOutKeepsTheRecordedOneAndOnlyTheThrowingFormTells) {
    const UIElement app = application(mail);
    app.setMessagingTimeout(2);
    failNextTimeout(AXErrorCode::failure);
    // A new value is recorded only if the platform accepts it, so a refused 4 leaves the 2 in
    // place in both forms.
    EXPECT_EQ(codeThrownBy([&] { app.setMessagingTimeout(4); }), AXErrorCode::failure);
    EXPECT_EQ(app.messagingTimeout(), 2);
    failNextTimeout(AXErrorCode::failure);
    app.setMessagingTimeoutIgnoringFailure(4);
    EXPECT_EQ(app.messagingTimeout(), 2);

    // The global time-out is also what the system-wide element reports as its own, so it can be
    // read back either way.
    UIElement::setGlobalMessagingTimeout(1.5);
    EXPECT_EQ(UIElement::globalMessagingTimeout(), 1.5f);
    EXPECT_EQ(UIElement::systemWideElement().messagingTimeout(), 1.5f);
}

// Counting from just after a purge: 256 registrations later the registry is purged again, keeping only the
// entries whose elements still live. The platform objects are all kept, so that no address is used twice.
TEST_F(UIElementIdentityTest, ThePurgeEvery256RegistrationsKeepsOnlyLivingEntries) {
    std::vector<AXUIElementRef> objects;
    // Each call uses a fresh object and so adds an entry. When the caller drops the returned
    // element, its entry stays in the count until the next purge.
    const auto registerOnce = [&] {
        objects.push_back(accessibility.createApplication(mail));
        return UIElement(objects.back());
    };
    // The registry may be at any point of its cycle when this test starts, so register until the
    // count falls; that fall marks a purge.
    for (std::size_t before = detail::registeredStorageCount();;) {
        registerOnce();
        const std::size_t after = detail::registeredStorageCount();
        if (after < before) break;
        before = after;
    }
    const std::size_t livingAfterPurge = detail::registeredStorageCount() - 1;  // the last one died since
    std::vector<UIElement> kept;
    for (int registration = 1; registration < 256; ++registration) {
        UIElement element = registerOnce();
        if (registration <= 10) kept.push_back(element);
    }
    // The 1 is the dead entry left by the loop that found the purge. The 255 are the new ones,
    // dead or alive, since no purge has come in between.
    EXPECT_EQ(detail::registeredStorageCount(), livingAfterPurge + 1 + 255);
    // Registration 256 brings the purge. It drops that 1 and the 245 elements that were not kept,
    // leaving the ten in kept and last itself.
    const UIElement last = registerOnce();
    EXPECT_EQ(detail::registeredStorageCount(), livingAfterPurge + 10 + 1);
}

TEST_F(UIElementIdentityTest, ApplicationElementsComeFromProcessIdentifiersAndTheWorkspace) {
    EXPECT_EQ(UIElement::forKnownProcessID(-1), std::nullopt);
    EXPECT_EQ(UIElement::forProcessID(99999), std::nullopt);
    const auto unchecked = UIElement::forKnownProcessID(99999);
    ASSERT_TRUE(unchecked);
    EXPECT_EQ(codeThrownBy([&] { unchecked->role(); }), AXErrorCode::invalidUIElement);

    EXPECT_EQ(UIElement::forProcessID(mail), application(mail));
    const auto running = workspace.runningApplication(mail);
    ASSERT_TRUE(running);
    EXPECT_EQ(UIElement::forRunningApplication(*running), application(mail));
    world.quit(mail);
    EXPECT_EQ(UIElement::forRunningApplication(*running), std::nullopt);
}

TEST_F(UIElementIdentityTest, AllIsEveryApplicationThatMayHaveAnInterfaceInLaunchOrder) {
    const sim::Pid notes = launch("com.example.notes");
    const sim::Pid secondMail = launch("com.example.mail");
    const auto pids = [](const std::vector<UIElement>& elements) {
        std::vector<ProcessID> result;
        for (const UIElement& element : elements) result.push_back(element.pid());
        return result;
    };
    EXPECT_THAT(pids(UIElement::all()), testing::ElementsAre(vellPid(), mail, notes, secondMail))
        << "the window server is prohibited from having an interface";
    EXPECT_THAT(pids(UIElement::allForBundleID("com.example.mail")), testing::ElementsAre(mail, secondMail));
    // Bundle identifiers are matched with case, so the capital M finds nothing.
    EXPECT_TRUE(UIElement::allForBundleID("com.example.Mail").empty());
}

TEST_F(UIElementIdentityTest, AnApplicationListsItsWindowsAndItsRole) {
    const UIElement app = application(mail);
    EXPECT_EQ(app.role(), Role::application);
    EXPECT_EQ(app.subrole(), std::nullopt);
    ASSERT_TRUE(app.windows());
    EXPECT_TRUE(app.windows()->empty());
    world.openWindow(mail, "Inbox", makeRect(100, 100, 400, 300));
    world.openWindow(mail, "Drafts", makeRect(150, 150, 400, 300));
    const auto windows = app.windows();
    ASSERT_EQ(windows->size(), 2u);
    EXPECT_EQ(windows->at(0).attribute<std::string>(Attribute::title), "Drafts") << "front to back";
    EXPECT_EQ(windows->at(0).subrole(), Subrole::standardWindow);
    // A value of the wrong type is an error, not the same as having no windows.
    world.plantAccessibilityAttribute(AccessibilityElement::application(mail), "AXWindows", "not a list");
    EXPECT_EQ(codeThrownBy([&] { app.windows(); }), AXErrorCode::illegalArgument);
}

TEST_F(UIElementIdentityTest, TheSystemWideElementFindsWhatIsUnderAPoint) {
    // Gives mail the menu bar, which is why the bar found in the corner below reports its pid.
    world.activate(mail);
    const sim::StatusItemID inbox = addItem(mail, "inbox");
    const UIElement everywhere = UIElement::systemWideElement();
    EXPECT_EQ(everywhere.role(), Role::systemWide);

    const Rect item = frameOf(inbox);
    const auto overItem = everywhere.elementAtPosition(static_cast<float>(item.midX()), static_cast<float>(item.midY()));
    ASSERT_TRUE(overItem);
    EXPECT_EQ(*overItem, itemElement(mail, 0));
    EXPECT_EQ(overItem->pid(), mail);

    const auto corner = everywhere.elementAtPosition(0, 0);
    ASSERT_TRUE(corner);
    EXPECT_EQ(corner->role(), Role::menuBar);
    EXPECT_EQ(corner->pid(), mail);
    const auto appleMenu = everywhere.elementAtPosition(20, 10);
    ASSERT_TRUE(appleMenu);
    EXPECT_EQ(appleMenu->attribute<std::string>(Attribute::title), "Apple");

    EXPECT_EQ(everywhere.elementAtPosition(700, 500), std::nullopt) << "empty screen space";
    const UIElement notes = application(launch("com.example.notes"));
    EXPECT_EQ(notes.elementAtPosition(static_cast<float>(item.midX()), static_cast<float>(item.midY())), std::nullopt)
        << "an application finds only its own elements";
}

TEST_F(UIElementIdentityTest, ComparingAPairFromTwoThreadsInOppositeOrderCannotDeadlock) {
    const UIElement first = application(mail);
    const UIElement second(accessibility.createApplication(mail));
    std::thread other([&] {
        for (int round = 0; round < 2000; ++round) EXPECT_TRUE(second == first);
    });
    for (int round = 0; round < 2000; ++round) EXPECT_TRUE(first == second);
    // Must run before first and second go out of scope, as the other thread refers to them. A
    // deadlock would show as a hang, not as a failed expectation.
    other.join();
}

class UIElementDescriptionTest : public UIElementIdentityTest {};

TEST_F(UIElementDescriptionTest, NamesTheRoleAndWhatTellsTheElementApart) {
    const std::string pid = std::to_string(mail);
    world.openWindow(mail, "Inbox", makeRect(100, 100, 400, 300));
    // What stands in quotes depends on the element: the title for this window, the bundle
    // identifier for the application, and the platform object's own description for the menu bar
    // item.
    EXPECT_EQ(application(mail).windows()->front().description(), "<AXWindow \"Inbox\" (pid=" + pid + ")>");
    EXPECT_EQ(application(mail).description(), "<AXApplication \"com.example.mail\" (pid=" + pid + ")>");
    addItem(mail, "inbox");
    const UIElement item = itemElement(mail, 0);
    EXPECT_EQ(item.description(),
              "<AXMenuBarItem \"" + item.platformElement()->description() + "\" (pid=" + pid + ")>");
}

TEST_F(UIElementDescriptionTest, SaysWhenTheRoleCannotBeReadOrNamesNoRole) {
    const std::string pid = std::to_string(mail);
    const UIElement app = application(mail);
    const std::string platform = app.platformElement()->description();

    // A role text outside the enumeration and a missing role both count as no role. A read that
    // fails gives UnknownUIElement instead, and a process that has quit gives InvalidUIElement.
    world.plantAccessibilityAttribute(AccessibilityElement::application(mail), "AXRole", "AXSomethingElse");
    EXPECT_EQ(app.description(), "<UIElementNoRole \"" + platform + "\" (pid=" + pid + ")>");
    world.plantAccessibilityAttribute(AccessibilityElement::application(mail), "AXRole", std::nullopt);
    EXPECT_EQ(app.description(), "<UIElementNoRole \"" + platform + "\" (pid=" + pid + ")>");

    world.faults().arm({.call = "accessibility.attributeValue", .errorCode = static_cast<std::int32_t>(AXErrorCode::cannotComplete)});
    EXPECT_EQ(app.description(), "<UnknownUIElement \"" + platform + "\" (pid=" + pid + ")>");

    world.quit(mail);
    EXPECT_EQ(app.description(), "<InvalidUIElement \"" + platform + "\" (pid=?\?)>");
}

}  // namespace
}  // namespace vell::lorvick
