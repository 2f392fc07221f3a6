/*
 * Checks the process-wide binding of a platform and the objects whose lifetime is tied to it. A
 * PlatformBinding is a scope: while it lives, platform, generation and scoped answer for it, and
 * its end destroys the scoped objects. Scoped objects write to a shared journal as they are made
 * and ended, so their order can be compared. Just one binding may exist at a time, so the tests
 * end one before making the next, and misuse is checked in death tests.
 */
#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vell {
namespace {

// A platform the binding never asks for a facility.
class EmptyPlatform final : public Platform {
public:
    WindowServer& windowServer() override { throw none(); }
    Workspace& workspace() override { throw none(); }
    Accessibility& accessibility() override { throw none(); }
    EventSystem& events() override { throw none(); }
    HotKeys& hotKeys() override { throw none(); }
    Keyboard& keyboard() override { throw none(); }
    Cursor& cursor() override { throw none(); }
    Screens& screens() override { throw none(); }
    ScreenCaptureKit& screenCapture() override { throw none(); }
    StatusBar& statusBar() override { throw none(); }
    StatusItemDefaults& statusItemDefaults() override { throw none(); }
    Host& host() override { throw none(); }
    UserNotificationCenter& userNotifications() override { throw none(); }
    DistributedNotificationCenter& distributedNotifications() override { throw none(); }
    FocusFilters& focusFilters() override { throw none(); }
    SystemSound& systemSound() override { throw none(); }
    Pasteboard& pasteboard() override { throw none(); }
    PowerSources& powerSources() override { throw none(); }
    DynamicStore& dynamicStore() override { throw none(); }
    ProcessPowerInfo& processPowerInfo() override { throw none(); }
    Volumes& volumes() override { throw none(); }
    NetworkPaths& networkPaths() override { throw none(); }
    AudioHardware& audioHardware() override { throw none(); }
    CameraHardware& cameraHardware() override { throw none(); }
    NetworkProxies& networkProxies() override { throw none(); }
    WiFi& wiFi() override { throw none(); }
    Bluetooth& bluetooth() override { throw none(); }
    FocusStatusCenter& focusStatusCenter() override { throw none(); }
    LocationServices& locationServices() override { throw none(); }

private:
    // Returned rather than thrown here, so that each override is a plain throw expression and
    // needs no object to refer to.
    static std::logic_error none() { return std::logic_error("no facilities"); }
};

// What scoped objects saw as they were made and ended.
std::vector<std::string>& journal() {
    // Shared by the whole process, since scoped objects have no link to the test that caused them;
    // the fixture empties it before each test.
    static std::vector<std::string> entries;
    return entries;
}

// The letter makes each instantiation a type of its own. Scoped objects are looked up by type, so
// 'a' and 'b' get separate objects.
template <char Name>
struct Scoped {
    Scoped() { journal().push_back(std::string("made ") + Name); }
    ~Scoped() {
        // The generation is zero without a binding, so the suffix proves that the object ended
        // before the binding let go and could still have used the platform.
        journal().push_back(std::string("ended ") + Name + (PlatformBinding::generation() != 0 ? " while bound" : ""));
    }
};

class PlatformBindingTest : public ::testing::Test {
protected:
    PlatformBindingTest() { journal().clear(); }

    // The bindings are locals of the test bodies, so this platform outlives them.
    EmptyPlatform platform;
};

TEST_F(PlatformBindingTest, NumbersEachBindingAndAnswersZeroWithoutOne) {
    EXPECT_EQ(PlatformBinding::generation(), 0u);
    std::uint64_t first = 0;
    {
        const PlatformBinding binding(platform);
        EXPECT_EQ(&PlatformBinding::platform(), &platform);
        first = PlatformBinding::generation();
        EXPECT_NE(first, 0u);
    }
    EXPECT_EQ(PlatformBinding::generation(), 0u);
    const PlatformBinding again(platform);
    // A new binding of the same platform still gets a higher number, so a remembered generation
    // tells that the binding has changed since.
    EXPECT_GT(PlatformBinding::generation(), first);
}

TEST_F(PlatformBindingTest, KeepsScopedObjectsForOneBindingAndEndsThemNewestFirstWhileStillBound) {
    {
        const PlatformBinding binding(platform);
        Scoped<'a'>& a = PlatformBinding::scoped<Scoped<'a'>>();
        PlatformBinding::scoped<Scoped<'b'>>();
        EXPECT_EQ(&PlatformBinding::scoped<Scoped<'a'>>(), &a) << "made once";
    }
    {
        const PlatformBinding binding(platform);
        // The first binding's object is gone, so the same type is made afresh here, which adds a
        // second "made a" to the journal.
        PlatformBinding::scoped<Scoped<'a'>>();
    }
    EXPECT_EQ(journal(), (std::vector<std::string>{"made a", "made b", "ended b while bound", "ended a while bound",
                                                   "made a", "ended a while bound"}));
}

struct CountedMakes {
    // Atomic because a failure to share would run this constructor on several threads at once, and
    // those makes must be counted correctly.
    static inline std::atomic<int> made = 0;
    CountedMakes() {
        std::this_thread::yield();  // gives a second maker its chance
        ++made;
    }
};

TEST_F(PlatformBindingTest, ThreadsAskingAtOnceShareOneScopedObject) {
    CountedMakes::made = 0;  // the makes of this binding only, whatever ran before in the process
    const PlatformBinding binding(platform);
    std::vector<std::thread> threads;
    // Sized before the threads start, so the vector never reallocates and each thread writes its
    // own slot without a lock. The slots are read after the joins.
    std::vector<CountedMakes*> seen(8);
    for (std::size_t index = 0; index < seen.size(); ++index) {
        // The index is captured by value, since the loop changes it while the thread may still be
        // starting.
        threads.emplace_back([&seen, index] { seen[index] = &PlatformBinding::scoped<CountedMakes>(); });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(CountedMakes::made, 1);
    for (CountedMakes* object : seen) EXPECT_EQ(object, seen.front());
}

TEST_F(PlatformBindingTest, AskingWithoutABindingOrBindingTwiceStopsTheProcessWithAMessage) {
    // This style runs the test binary anew for each death check instead of going on from a bare
    // fork, which matters in a process that has used threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(PlatformBinding::platform(), "Vell: no platform is bound");
    EXPECT_DEATH(PlatformBinding::scoped<Scoped<'a'>>(), "Vell: no platform is bound");
    // The block runs in the child process, so its first binding never exists in the parent and
    // cannot disturb later tests.
    EXPECT_DEATH(
        {
            const PlatformBinding first(platform);
            const PlatformBinding second(platform);
        },
        "Vell: a platform is already bound");
}

}  // namespace
}  // namespace vell
