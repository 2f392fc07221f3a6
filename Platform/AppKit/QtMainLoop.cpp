#include "Platform/AppKit/QtMainLoop.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

namespace vell {

QtMainLoop::QtMainLoop(RunLoop& loop)
    : loop_(loop), notifier_(std::make_unique<QSocketNotifier>(loop.pollDescriptor(), QSocketNotifier::Read)) {
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { loop_.runOnce(false); });
    aboutToBlock_ = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                     [this] { loop_.runOnce(false); });
}

QtMainLoop::~QtMainLoop() { QObject::disconnect(aboutToBlock_); }

// The first run comes from inside Qt's loop, so that a quit asked for by the loop's work ends it.
int QtMainLoop::exec() {
    requireMainActor();
    QTimer::singleShot(0, [this] { loop_.runOnce(false); });
    return QCoreApplication::exec();
}

}  // namespace vell
