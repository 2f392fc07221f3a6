#pragma once

#include <QMetaObject>

#include <memory>

class QSocketNotifier;

namespace vell {

class RunLoop;

// Runs the main run loop inside Qt's event loop, so that the run loop's tasks, timers and descriptors and Qt's
// windows share the main thread: Qt watches the run loop's descriptor and runs what is ready, and runs it once
// more before each time it blocks, for work added outside the run functions. The Qt application must exist.
// Main thread only.
//
//   QtMainLoop driver(loop);
//   return driver.exec();  // until QCoreApplication::quit()
class QtMainLoop {
public:
    explicit QtMainLoop(RunLoop& loop);
    ~QtMainLoop();
    QtMainLoop(const QtMainLoop&) = delete;
    QtMainLoop& operator=(const QtMainLoop&) = delete;

    // Runs Qt's event loop until the application quits; answers Qt's exit status.
    int exec();

private:
    RunLoop& loop_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QMetaObject::Connection aboutToBlock_;
};

}  // namespace vell
