/*
 * Turns SIGINT and SIGTERM into a callback run from the run loop, through a signal descriptor that
 * lives as long as the object.
 */
#include "Platform/AppKit/QuitSignals.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Files/LastError.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace vell {

namespace {

sigset_t quitSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

}  // namespace

QuitSignals::QuitSignals(RunLoop& loop, std::function<void()> onQuitRequest)
    : loop_(loop), onQuitRequest_(std::move(onQuitRequest)) {
    requireMainActor();
    const sigset_t signals = quitSignals();
    // Blocking comes first, since an unblocked signal would take its usual action instead of
    // waiting to be read.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Nonblocking, so that the draining loop in readPending ends on a failed read instead of
    // stalling the main thread.
    descriptor_ = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
    if (descriptor_ < 0) throwLastError("signalfd");
    watch_ = loop_.watch(descriptor_, FdEvents::readable, [this](FdEvents) { readPending(); });
}

QuitSignals::~QuitSignals() {
    // The watch goes before the descriptor is closed, so the loop never holds a closed or reused
    // number.
    loop_.unwatch(watch_);
    close(descriptor_);
    const sigset_t signals = quitSignals();
    pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}

// Signals that arrive together are one request.
void QuitSignals::readPending() {
    signalfd_siginfo info{};
    bool received = false;
    while (read(descriptor_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) received = true;
    if (received) onQuitRequest_();
}

}  // namespace vell
