/*
 * Provides a screen capture object wired to a simulated window server and workspace, for tests of
 * how it judges the owners of windows. Between it and the simulated workspace sits a wrapper that
 * can conceal chosen processes from application lookups and forwards the other calls. A test can
 * thus make a running process look like one that is no application, without ending it or removing
 * its windows.
 */
#pragma once

#include "Platform/Simulated/WindowServer/SimulatedWindowServer.h"
#include "Platform/Simulated/Workspace/SimulatedWorkspace.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Foundation/ScreenCapture.h"
#include "tests/Vell/Foundation/CaptureFixture.h"

#include <set>

namespace vell::test {

// The workspace of the simulated Mac, except that the listed processes are not applications.
class WorkspaceWithout final : public Workspace {
public:
    // Keeps a reference and owns nothing, so the wrapped workspace has to outlive this object.
    explicit WorkspaceWithout(Workspace& workspace) : workspace_(workspace) {}

    // Works at any time, since the set is consulted on each lookup. Hiding the same process twice
    // changes nothing, and a hidden one stays hidden for the life of the wrapper.
    void hide(ProcessID pid) { hidden_.insert(pid); }

    // The erasing works on this method's own vector, so the wrapped workspace is left as it was.
    std::vector<RunningApplication> runningApplications() override {
        auto applications = workspace_.runningApplications();
        std::erase_if(applications,
                      [&](const RunningApplication& app) { return hidden_.contains(app.processIdentifier); });
        return applications;
    }
    // Forwarded without the filter, as is the application owning the menu bar: a hidden process
    // can still be reported here. Only the list of running applications and the lookup by process
    // identifier leave it out.
    std::optional<RunningApplication> frontmostApplication() override { return workspace_.frontmostApplication(); }
    Publisher<std::optional<RunningApplication>> frontmostApplicationChanges() override {
        return workspace_.frontmostApplicationChanges();
    }
    // Checks the hidden set first, so a hidden process gives the empty result even while the
    // simulated Mac still runs it.
    std::optional<RunningApplication> runningApplication(ProcessID pid) override {
        if (hidden_.contains(pid)) return std::nullopt;
        return workspace_.runningApplication(pid);
    }
    // Liveness and name still come through for a hidden process, which keeps it distinct from one
    // that has quit: it runs, but is no application.
    ProcessLiveness processLiveness(ProcessID pid) override { return workspace_.processLiveness(pid); }
    std::optional<std::string> processName(ProcessID pid) override { return workspace_.processName(pid); }
    bool activate(ProcessID pid) override { return workspace_.activate(pid); }
    ActivationPolicy activationPolicy() override { return workspace_.activationPolicy(); }
    void setActivationPolicy(ActivationPolicy policy) override { workspace_.setActivationPolicy(policy); }
    void activateIgnoringOtherApps() override { workspace_.activateIgnoringOtherApps(); }
    void deactivate() override { workspace_.deactivate(); }
    void setMainMenuItemsHidden(bool hidden) override { workspace_.setMainMenuItemsHidden(hidden); }
    Publisher<PresentationOptions> systemPresentationOptions() override { return workspace_.systemPresentationOptions(); }
    Publisher<AppleEvent> appleEvents() override { return workspace_.appleEvents(); }
    CodeSigningResult signingInformation(ProcessID pid) override { return workspace_.signingInformation(pid); }
    std::vector<std::string> registeredURLSchemes(ProcessID pid) override { return workspace_.registeredURLSchemes(pid); }
    std::optional<RunningApplication> menuBarOwningApplication() override {
        return workspace_.menuBarOwningApplication();
    }
    Publisher<std::optional<RunningApplication>> menuBarOwningApplicationChanges() override {
        return workspace_.menuBarOwningApplicationChanges();
    }
    bool openURL(const std::string& url) override { return workspace_.openURL(url); }
    void activateFileViewerSelecting(const std::vector<std::string>& paths) override {
        workspace_.activateFileViewerSelecting(paths);
    }
    std::optional<std::string> openNewApplicationInstance(const std::string& executablePath) override {
        return workspace_.openNewApplicationInstance(executablePath);
    }
    std::optional<std::string> openApplication(const std::string& bundlePath,
                                               const ApplicationOpenConfiguration& configuration) override {
        return workspace_.openApplication(bundlePath, configuration);
    }
    std::optional<std::string> applicationPath(const std::string& bundleIdentifier) override {
        return workspace_.applicationPath(bundleIdentifier);
    }
    std::optional<std::string> bundleName(const std::string& path) override { return workspace_.bundleName(path); }
    bool fileExists(const std::string& path) override { return workspace_.fileExists(path); }
    ImageRef icon(const std::string& path) override { return workspace_.icon(path); }
    void terminate() override { workspace_.terminate(); }
    bool requestTermination(ProcessID pid) override { return workspace_.requestTermination(pid); }
    void forceTerminate(ProcessID pid) override { workspace_.forceTerminate(pid); }
    Publisher<QuitRequest> quitRequests() override { return workspace_.quitRequests(); }
    Publisher<WorkspaceNotification> notifications() override { return workspace_.notifications(); }
    bool accessibilityDisplayShouldReduceTransparency() override {
        return workspace_.accessibilityDisplayShouldReduceTransparency();
    }

private:
    Workspace& workspace_;
    std::set<ProcessID> hidden_;
};

// The application's screen capture on the simulated MacBook.
class ScreenCaptureTest : public CaptureTest {
protected:
    // The order of these members matters, because each is built from ones before it: the bridging
    // from the window server, the wrapper from the simulated workspace, and the screen capture
    // from the bridging and the wrapper. Destruction goes the other way, so nothing loses an
    // object it refers to.
    SimulatedWindowServer windowServer{vell};
    Bridging bridging{windowServer};
    SimulatedWorkspace simulatedWorkspace{vell};
    // The screen capture is given this wrapper and not the simulated workspace, so a test can call
    // hide after the fixture is built and still affect the next check.
    WorkspaceWithout workspace{simulatedWorkspace};
    ScreenCapture screenCapture{kit, bridging, workspace, windowCapture};
};

}  // namespace vell::test
