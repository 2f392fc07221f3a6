/*
 * Tells the workspace, then asks Qt's event loop to end; control still returns to the caller.
 */
#include "Platform/AppKit/ApplicationTermination.h"

#include "Platform/Workspace/Workspace.h"

#include <QCoreApplication>

namespace vell {

void terminateApplication(Workspace& workspace) {
    workspace.terminate();
    QCoreApplication::quit();
}

}  // namespace vell
