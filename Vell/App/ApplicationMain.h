#pragma once

namespace vell {

// Starts the application and runs it until it terminates; answers the process's exit status.
int runApplication(int argc, char** argv);

}  // namespace vell
