#pragma once

#include "Shared/Diagnostics/DiagnosticLogger.h"
#include "tests/Support/RunLoopWait.h"
#include "tests/Support/ServiceTestFixture.h"
#include "tests/Support/SystemLogRecorder.h"
#include "tests/Support/TemporaryHome.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vell::test {

// A service client's test: the plumbing in virtual time, HOME and the XDG folders in a fresh folder, the system
// log recorded, and the application's diagnostic logger writing into a file of that folder.
class ServiceClientFixture : public ServiceTestFixture {
protected:
    // `category`: the client's log category.
    explicit ServiceClientFixture(std::string category);
    // Lets the handlers of the sessions the test has dropped log before the recorder goes.
    ~ServiceClientFixture() override { time.runUntilIdle(); }

    // Starts `task` on the main loop and waits, without moving time, until it has finished.
    template <class T>
    T finish(Task<T> task) {
        return test::finish(loop, std::move(task));
    }

    // The client's messages in the system log, in order; errors also holds its warnings, which the system log
    // records as errors.
    std::vector<std::string> messages() const { return systemLog.messages(category_); }
    std::vector<std::string> errors() const;
    std::size_t countOf(const std::string& message) const;

    // The test's home: HOME and the XDG folders, and whatever else the test sets for the processes it starts.
    TemporaryHome& home() { return home_; }

private:
    TemporaryHome home_{"service-clients"};
    std::string category_;

protected:
    SystemLogRecorder systemLog;
    std::shared_ptr<DiagnosticLogger> logger;
};

}  // namespace vell::test
