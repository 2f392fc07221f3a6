#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/Workspace/Workspace.h"
#include "Simulator/Link/Link.h"

namespace vell {

// The workspace of the simulated Mac, reached through a link.
class SimulatedWorkspace final : public Workspace {
public:
    explicit SimulatedWorkspace(sim::Link& link);
    ~SimulatedWorkspace() override;
    SimulatedWorkspace(const SimulatedWorkspace&) = delete;
    SimulatedWorkspace& operator=(const SimulatedWorkspace&) = delete;

    std::vector<RunningApplication> runningApplications() override;
    std::optional<RunningApplication> frontmostApplication() override;
    // Read again at every activation, deactivation and termination the simulated Mac announces.
    Publisher<std::optional<RunningApplication>> frontmostApplicationChanges() override;
    Publisher<std::optional<RunningApplication>> menuBarOwningApplicationChanges() override;
    std::optional<RunningApplication> runningApplication(ProcessID processIdentifier) override;
    bool activate(ProcessID processIdentifier) override;
    ActivationPolicy activationPolicy() override;
    void setActivationPolicy(ActivationPolicy policy) override;
    void activateIgnoringOtherApps() override;
    void deactivate() override;
    void setMainMenuItemsHidden(bool hidden) override;
    std::optional<RunningApplication> menuBarOwningApplication() override;
    bool openURL(const std::string& url) override;
    void activateFileViewerSelecting(const std::vector<std::string>& paths) override;
    std::optional<std::string> applicationPath(const std::string& bundleIdentifier) override;
    std::optional<std::string> bundleName(const std::string& applicationPath) override;
    // Inside a running application's bundle the simulated Mac answers; elsewhere the file system does.
    bool fileExists(const std::string& path) override;
    ImageRef icon(const std::string& path) override;
    void terminate() override;
    bool requestTermination(ProcessID processIdentifier) override;
    void forceTerminate(ProcessID processIdentifier) override;
    Publisher<QuitRequest> quitRequests() override { return quitRequests_.publisher(); }
    // The simulated Mac answers for the processes it runs itself, whose numbers are no processes of this
    // machine; the system answers for the rest.
    ProcessLiveness processLiveness(ProcessID processIdentifier) override;
    std::optional<std::string> processName(ProcessID processIdentifier) override;
    std::optional<std::string> openNewApplicationInstance(const std::string& executablePath) override;
    std::optional<std::string> openApplication(const std::string& bundlePath,
                                               const ApplicationOpenConfiguration& configuration) override;
    Publisher<WorkspaceNotification> notifications() override { return notifications_.publisher(); }
    bool accessibilityDisplayShouldReduceTransparency() override;
    Publisher<PresentationOptions> systemPresentationOptions() override { return presentationOptions_.publisher(); }
    // An event that does not read as one is dropped.
    Publisher<AppleEvent> appleEvents() override { return appleEvents_.publisher(); }
    CodeSigningResult signingInformation(ProcessID processIdentifier) override;
    std::vector<std::string> registeredURLSchemes(ProcessID processIdentifier) override;

private:
    // The application `read` gives, observed: its current one as a receiver subscribes, then each other one after
    // a workspace notification that may change it.
    Publisher<std::optional<RunningApplication>> applicationChanges(
        std::optional<RunningApplication> (SimulatedWorkspace::*read)());

    sim::Link& link_;
    PassthroughSubject<WorkspaceNotification> notifications_;
    PassthroughSubject<QuitRequest> quitRequests_;
    Observable<PresentationOptions> presentationOptions_{0};
    PassthroughSubject<AppleEvent> appleEvents_;
    sim::Link::PushHandlerId pushHandler_;
    sim::Link::PushHandlerId presentationOptionsHandler_;
    sim::Link::PushHandlerId quitRequestHandler_;
    sim::Link::PushHandlerId appleEventHandler_;
};

}  // namespace vell
