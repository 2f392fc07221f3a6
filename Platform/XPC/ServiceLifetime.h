#pragma once

namespace vell {

// A service lives no longer than the application that launched it, as the system ends an application's
// services when the application goes: once the launching process has ended, this one is killed. Call first
// thing in a service's entry, before the listener exists. A process that the platform's launcher did not
// start (run by hand) is tied to nothing.
void endWithLaunchingApplication();

}  // namespace vell
