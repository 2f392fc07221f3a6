#include "Platform/AppKit/QtMainLoop.h"
#include "Platform/AppKit/QuitSignals.h"
#include "Platform/Concurrency/RunLoop.h"
#include "tests/Support/OffscreenApplication.h"

#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QTimer>

#include <pthread.h>
#include <signal.h>

#include <vector>

namespace vell {
namespace {

using ::testing::ElementsAre;
using namespace std::chrono_literals;

// The main run loop driven by Qt's event loop on this thread.
class QtMainLoopTest : public ::testing::Test {
protected:
    QtMainLoopTest() {
        test::offscreenApplication();
        loop.makeMain();
    }

    // Quits Qt's loop if the test has not finished by then.
    void quitAfter(std::chrono::milliseconds bound) {
        QTimer::singleShot(bound, [] { QCoreApplication::exit(1); });
    }

    RunLoop loop;
};

TEST_F(QtMainLoopTest, RunsTheLoopsJobsAndTimersAmongQtsEventsUntilTheApplicationQuits) {
    std::vector<std::string> ran;
    QtMainLoop driver(loop);
    loop.post([&] { ran.push_back("posted before"); });
    loop.postAfter(20ms, [&] {
        ran.push_back("timer");
        QTimer::singleShot(0, [&] {
            ran.push_back("qt event");
            loop.post([&] {
                ran.push_back("posted from qt");
                QCoreApplication::exit(0);
            });
        });
    });
    quitAfter(5000ms);
    EXPECT_EQ(driver.exec(), 0);
    EXPECT_THAT(ran, ElementsAre("posted before", "timer", "qt event", "posted from qt"));
}

TEST_F(QtMainLoopTest, QuitSignalsArriveOnTheLoopAsOneRequestPerBurst) {
    int requests = 0;
    {
        const QuitSignals quitSignals(loop, [&] {
            ++requests;
            QCoreApplication::exit(0);
        });
        QtMainLoop driver(loop);
        // Directed at this thread, which blocks them, so that they wait for the loop's descriptor.
        pthread_kill(pthread_self(), SIGTERM);
        pthread_kill(pthread_self(), SIGINT);
        quitAfter(5000ms);
        EXPECT_EQ(driver.exec(), 0);
    }
    EXPECT_EQ(requests, 1);
    sigset_t blocked;
    pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
    EXPECT_FALSE(sigismember(&blocked, SIGTERM)) << "unblocked again";
}

}  // namespace
}  // namespace vell
