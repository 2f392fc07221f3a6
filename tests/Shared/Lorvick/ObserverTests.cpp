/*
 * Follows notifications from the simulated world to observer callbacks, and checks who gets them,
 * on which thread and with what data. A test registers an observer, makes the world send something
 * and then settles, because delivery is queued on the loop of the thread that made the observer.
 * Recorded deliveries are examined after settling. The remaining tests cover stopping, releasing
 * and failing to create an observer.
 */
#include "Platform/Concurrency/LoopThread.h"
#include "Shared/Lorvick/Observer.h"
#include "tests/Shared/Lorvick/LorvickFixture.h"

#include <future>
#include <thread>

namespace vell::lorvick {
namespace {

using test::codeThrownBy;

using sim::AccessibilityElement;

// One callback as it arrived, with the thread it ran on so that tests can check where delivery
// happens.
struct Delivery {
    AXNotification notification;
    UIElement element;
    std::optional<AXObject::Dictionary> info;
    std::thread::id thread;
};

class ObserverTest : public test::LorvickTest {
protected:
    sim::Pid mail = launch("com.example.mail");
    sim::StatusItemID inbox = addItem(mail, "inbox");

    // The callback keeps a pointer to this fixture and appends without a lock, so tests must let
    // the loop settle before they read the list.
    ObserverCallback recording() {
        return [this](Observer&, const UIElement& element, AXNotification notification) {
            deliveries.push_back({notification, element, std::nullopt, std::this_thread::get_id()});
        };
    }
    std::shared_ptr<Observer> observe(sim::Pid pid) { return Observer::create(pid, recording()); }
    // Sends through the simulated world under the platform's raw name, so names outside the
    // enumeration can be posted too.
    void post(const AccessibilityElement& element, std::string_view notification,
              const sim::AccessibilityValue& info = sim::AccessibilityValue::Dictionary{}) {
        world.postAccessibilityNotification(element, notification, info);
    }
    AccessibilityElement inboxElement() const { return AccessibilityElement::statusItem(mail, inbox); }

    std::vector<Delivery> deliveries;
};

TEST_F(ObserverTest, DeliversWhatItIsRegisteredForOnTheLoopOfTheThreadThatMadeIt) {
    const auto observer = observe(mail);
    ASSERT_TRUE(observer);
    EXPECT_EQ(observer->pid(), mail);
    observer->addNotification(AXNotification::applicationActivated, application(mail));
    observer->addNotification(AXNotification::moved, itemElement(mail, 0));

    // Activation itself sends the first notification. With the two posts that makes three, of
    // which the title change is not registered, leaving two deliveries in the order sent.
    world.activate(mail);
    post(inboxElement(), "AXMoved");
    post(inboxElement(), "AXTitleChanged");
    EXPECT_TRUE(deliveries.empty()) << "nothing runs until the loop does";
    settle();
    ASSERT_EQ(deliveries.size(), 2u);
    EXPECT_EQ(deliveries[0].notification, AXNotification::applicationActivated);
    EXPECT_EQ(deliveries[0].element, application(mail));
    EXPECT_EQ(deliveries[1].notification, AXNotification::moved);
    EXPECT_EQ(deliveries[1].element, itemElement(mail, 0));
    EXPECT_EQ(deliveries[1].thread, std::this_thread::get_id());
}

TEST_F(ObserverTest, ARegistrationOnTheApplicationCoversItsElements) {
    const auto observer = observe(mail);
    observer->addNotification(AXNotification::titleChanged, application(mail));
    post(inboxElement(), "AXTitleChanged");
    // The same notification from another process, which must not reach an observer of the mail
    // application.
    post(AccessibilityElement::application(launch("com.example.notes")), "AXTitleChanged");
    settle();
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].element, itemElement(mail, 0)) << "the element the notification is about";
}

TEST_F(ObserverTest, RegisteringTwiceOrRemovingTwiceIsNoError) {
    const auto observer = observe(mail);
    const UIElement item = itemElement(mail, 0);
    observer->addNotification(AXNotification::moved, item);
    // The repeated registration must not double the delivery: one post still gives one entry.
    observer->addNotification(AXNotification::moved, item);
    post(inboxElement(), "AXMoved");
    settle();
    EXPECT_EQ(deliveries.size(), 1u);
    observer->removeNotification(AXNotification::moved, item);
    // Removing again must not throw, and the post that follows leaves the count at one.
    observer->removeNotification(AXNotification::moved, item);
    post(inboxElement(), "AXMoved");
    settle();
    EXPECT_EQ(deliveries.size(), 1u);
}

TEST_F(ObserverTest, AStoppedObserverDeliversNothingUntilStartedAgain) {
    const auto observer = observe(mail);
    observer->addNotification(AXNotification::moved, itemElement(mail, 0));
    // Queued before the stop, so this checks that stopping also discards what the loop has not yet
    // run.
    post(inboxElement(), "AXMoved");
    observer->stop();
    observer->stop();
    settle();
    EXPECT_TRUE(deliveries.empty()) << "not even what was on its way";
    post(inboxElement(), "AXMoved");
    settle();
    EXPECT_TRUE(deliveries.empty());
    // Of the three posts only the one after this restart arrives; those made earlier are lost, not
    // held back for later.
    observer->start();
    observer->start();
    post(inboxElement(), "AXMoved");
    settle();
    EXPECT_EQ(deliveries.size(), 1u) << "registrations stay across stop and start";
}

TEST_F(ObserverTest, ANotificationForAnObserverThatWentIsDroppedQuietly) {
    auto observer = observe(mail);
    observer->addNotification(AXNotification::moved, itemElement(mail, 0));
    post(inboxElement(), "AXMoved");
    // Drops the test's sole reference while a delivery is still queued, so the queued work must
    // cope with an observer that no longer exists.
    observer.reset();
    settle();
    EXPECT_TRUE(deliveries.empty());
    EXPECT_TRUE(lorvickMessages().empty());
}

// A platform newer than the library may send names it does not know.
TEST_F(ObserverTest, ANotificationWithoutAMemberIsLoggedAndDropped) {
    const auto observer = observe(mail);
    const UIElement item = itemElement(mail, 0);
    // Registers straight with the platform, because the library's own call takes an enumeration
    // member and this name has none.
    ASSERT_EQ(accessibility.observerAddNotification(observer->platformObserver(), item.platformElement(), "AXSomethingNew"),
              AXErrorCode::success);
    post(inboxElement(), "AXSomethingNew");
    settle();
    // The callback takes a member of the enumeration, so an unknown name cannot be passed on and
    // shows up in the log instead.
    EXPECT_TRUE(deliveries.empty());
    EXPECT_THAT(lorvickMessages(), testing::ElementsAre("Unknown AX notification received: AXSomethingNew"));
    EXPECT_EQ(logs.records().back().level, LogLevel::error);
}

TEST_F(ObserverTest, TheInformationFormGetsTheDictionaryOrNothing) {
    std::vector<std::optional<AXObject::Dictionary>> infos;
    const auto observer = Observer::createWithInfo(
        mail, [&](Observer&, const UIElement&, AXNotification, const std::optional<AXObject::Dictionary>& info) {
            infos.push_back(info);
        });
    observer->addNotification(AXNotification::moved, application(mail));
    post(inboxElement(), "AXMoved", sim::AccessibilityValue::Dictionary{{"AXFrame", makeRect(1, 2, 3, 4)}});
    // The information here is a string, so the callback still runs but receives an empty optional.
    post(inboxElement(), "AXMoved", "not a dictionary");
    settle();
    ASSERT_EQ(infos.size(), 2u);
    ASSERT_TRUE(infos[0]);
    EXPECT_EQ(*infos[0]->at("AXFrame").as<Rect>(), makeRect(1, 2, 3, 4));
    EXPECT_EQ(infos[1], std::nullopt);
}

TEST_F(ObserverTest, TheCallbackMayUseTheObserverAndTheElement) {
    std::shared_ptr<Observer> observer;
    std::vector<std::string> titles;
    observer = Observer::create(mail, [&](Observer& self, const UIElement& element, AXNotification notification) {
        titles.push_back(element.attribute<std::string>(Attribute::identifier).value_or("?"));
        // Changes the registration and restarts the observer from inside its own delivery. The
        // second post then finds a started observer with no registration, so one title is recorded
        // and not two.
        self.removeNotification(notification, element);
        self.stop();
        self.start();
    });
    observer->addNotification(AXNotification::moved, itemElement(mail, 0));
    post(inboxElement(), "AXMoved");
    settle();
    post(inboxElement(), "AXMoved");
    settle();
    EXPECT_THAT(titles, testing::ElementsAre("inbox"));
}

TEST_F(ObserverTest, NotificationsArriveOnTheThreadWhoseLoopMadeTheObserver) {
    // Declared before the observer, so the worker's loop is still there when the observer is
    // released.
    LoopThread worker("observer");
    std::promise<std::shared_ptr<Observer>> made;
    std::promise<std::thread::id> workerThread;
    const UIElement app = application(mail);
    // The posted work refers to locals of this test; waiting for the observer below keeps them
    // alive while it runs.
    worker.loop().post([&] {
        workerThread.set_value(std::this_thread::get_id());
        auto observer = observe(mail);
        observer->addNotification(AXNotification::applicationActivated, app);
        // Fulfilled last, so whoever receives the observer knows that the registration is in
        // place.
        made.set_value(std::move(observer));
    });
    auto observer = made.get_future().get();
    world.activate(mail);
    settle();
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].thread, workerThread.get_future().get());
    observer.reset();
}

TEST_F(ObserverTest, AThreadWithoutALoopCannotObserve) {
    AXErrorCode code = AXErrorCode::success;
    // A plain thread has no loop to deliver on. Joining before the comparison makes the code
    // written there visible here without a lock.
    std::thread([&] { code = codeThrownBy([&] { observe(mail); }); }).join();
    EXPECT_EQ(code, AXErrorCode::failure);
}

TEST_F(ObserverTest, OnlyElementsOfTheObservedProcessCanBeRegistered) {
    const auto observer = observe(mail);
    const UIElement notes = application(launch("com.example.notes"));
    EXPECT_EQ(codeThrownBy([&] { observer->addNotification(AXNotification::moved, notes); }), AXErrorCode::illegalArgument);
    // The rejected registration leaves the observer bound to its own application.
    EXPECT_EQ(observer->application(), application(mail));
}

TEST_F(ObserverTest, ElementsMakeObserversOfTheirProcessOrNoneWhenGone) {
    const UIElement item = itemElement(mail, 0);
    const auto observer = item.createObserver(recording());
    ASSERT_TRUE(observer);
    EXPECT_EQ(observer->pid(), mail);

    // Makes the platform refuse creation although the application is alive. The element's method
    // answers with null and an error in the log, and does not throw.
    world.faults().arm({.call = "accessibility.createObserver", .errorCode = static_cast<std::int32_t>(AXErrorCode::cannotComplete)});
    // The null callback is of no account, since creation fails before anything could be delivered.
    EXPECT_EQ(item.createObserverWithInfo(nullptr), nullptr);
    EXPECT_THAT(lorvickMessages(), testing::ElementsAre("Unexpected error creating observer: AXError.CannotComplete"));
    EXPECT_EQ(logs.records().back().level, LogLevel::error);

    world.quit(mail);
    EXPECT_EQ(item.createObserver(recording()), nullptr);
    EXPECT_EQ(lorvickMessages().size(), 1u) << "an element that is gone is not worth a line";
    // Creating an observer directly throws, while going through an element gives null for the same
    // dead process.
    EXPECT_EQ(codeThrownBy([&] { observe(mail); }), AXErrorCode::invalidUIElement);
}

}  // namespace
}  // namespace vell::lorvick
