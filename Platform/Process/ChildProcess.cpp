/*
 * Starts a child with this process's current environment, then blocks until its outputs and its
 * end have been collected.
 */
#include "Platform/Process/ChildProcess.h"

#include "Platform/Process/RunningChild.h"

namespace vell {

ChildProcessResult runChildProcess(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                                   std::size_t outputLimit) {
    return RunningChild::start({executable, arguments, currentProcessEnvironment()})->collect(outputLimit);
}

}  // namespace vell
