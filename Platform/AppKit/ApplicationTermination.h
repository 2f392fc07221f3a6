#pragma once

namespace vell {

class Workspace;

// Quits the application: the system is told first, so that it takes the application off its lists, and then
// the application's event loop ends. Main thread only; needs the process's QApplication.
void terminateApplication(Workspace& workspace);

}  // namespace vell
