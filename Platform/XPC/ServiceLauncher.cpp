/*
 * Gives each caller its own connection to a service, starting the service when nothing listens. A
 * call first waits out a departing instance, then joins a launch under way, connects directly, or
 * launches. Each completion is either called with a socket or an error, or kept among a launch's
 * waiters until finishLaunch calls it. A service started here reports through its readiness pipe,
 * but the connection made afterwards decides the outcome.
 */
#include "Platform/XPC/ServiceLauncher.h"

#include "Platform/XPC/ServiceEndpoint.h"
#include "Platform/XPC/ServiceExecutable.h"
#include "Platform/XPC/ServiceProcess.h"
#include "Platform/XPC/UnixSocket.h"
#include "Platform/XPC/XPCLog.h"

#include <cerrno>
#include <cstring>

namespace vell::xpc {

namespace {

// Either no socket file exists or one was left without a listener. Only these two lead to a
// launch; any other error goes to the caller, since starting a process would not cure it.
bool nothingListens(int error) { return error == ENOENT || error == ECONNREFUSED; }

}  // namespace

void ServiceLauncher::connect(const std::string& serviceName, Completion done) {
    // The bound applies to this wait alone: a launch that follows sets a fresh deadline of the
    // same length.
    departures_.afterDeparture(serviceName, kLaunchBound, [this, serviceName, done = std::move(done)]() mutable {
        connectOrLaunch(serviceName, std::move(done));
    });
}

void ServiceLauncher::connectOrLaunch(const std::string& serviceName, Completion done) {
    // Looked up before connecting, so that calls made during a launch share its one process
    // instead of each starting another.
    if (const auto pending = launches_.find(serviceName); pending != launches_.end()) {
        pending->second.waiters.push_back(std::move(done));
        return;
    }
    std::filesystem::path socketPath;
    try {
        socketPath = ServiceEndpoint::forService(serviceName).socketPath;
    } catch (const XPCError& error) {
        return done(error);
    }
    auto attempt = connectUnixSocket(socketPath);
    if (attempt.socket) {
        // Noted before the socket is moved into the outcome, while its descriptor can still be
        // read here.
        departures_.noteConnection(serviceName, attempt.socket.get());
        return done(std::move(attempt.socket));
    }
    if (!nothingListens(attempt.error)) {
        return done(XPCError(XPCError::Code::endpointUnavailable, std::strerror(attempt.error)));
    }
    launch(serviceName, socketPath, std::move(done));
}

void ServiceLauncher::launch(const std::string& serviceName, const std::filesystem::path& socketPath, Completion done) {
    const auto executable = serviceExecutable(serviceName);
    if (!executable) return done(XPCError(XPCError::Code::serviceNotFound, serviceName));
    StartedService started;
    try {
        started = startServiceProcess(*executable);
    } catch (const XPCError& error) {
        logXPC(LogLevel::error, std::string("Failed to launch ") + serviceName + ": " + error.what());
        return done(error);
    }
    // Handed over before the wait begins, so reaping the process does not depend on how the launch
    // turns out.
    reaper_.reap(started.pid, std::move(started.process));

    auto& launch = launches_[serviceName];
    launch.socketPath = socketPath;
    launch.readiness = std::move(started.readiness);
    launch.waiters.push_back(std::move(done));
    // A byte, or the end of the pipe when the service gave up or lost the name to another instance: either way,
    // whether a connection now succeeds is the answer.
    launch.watch = loop_.watch(launch.readiness.get(), FdEvents::readable,
                               [this, serviceName](FdEvents) { finishLaunch(serviceName); });
    launch.deadline = loop_.postAfter(kLaunchBound, [this, serviceName] { finishLaunch(serviceName); });
}

void ServiceLauncher::finishLaunch(const std::string& serviceName) {
    // The pipe and the deadline both lead here; whichever comes second finds no entry and returns.
    // Taking the entry out first also means that a waiter calling connect again does not touch the
    // list being walked.
    auto node = launches_.extract(serviceName);
    if (node.empty()) return;
    auto& launch = node.mapped();
    loop_.unwatch(launch.watch);
    loop_.cancel(launch.deadline);
    // One connection per waiter: each becomes a session of its own.
    for (auto& waiter : launch.waiters) waiter(connectAfterLaunch(serviceName, launch.socketPath));
}

ConnectOutcome ServiceLauncher::connectAfterLaunch(const std::string& serviceName,
                                                   const std::filesystem::path& socketPath) {
    auto attempt = connectUnixSocket(socketPath);
    // The same error covers a service that closed its pipe without listening and one still silent
    // at the deadline.
    if (!attempt.socket) return XPCError(XPCError::Code::launchFailed, "the service did not start listening");
    departures_.noteConnection(serviceName, attempt.socket.get());
    return std::move(attempt.socket);
}

}  // namespace vell::xpc
