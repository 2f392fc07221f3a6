#pragma once

#include "Platform/AppleEvents/AppleEvent.h"
#include "Platform/Concurrency/Publisher.h"
#include "Platform/Graphics/CGImage.h"
#include "Platform/Workspace/PresentationOptions.h"
#include "Platform/Workspace/CodeSigningInformation.h"
#include "Platform/Workspace/ProcessLiveness.h"
#include "Platform/Workspace/RunningApplication.h"
#include "Platform/Workspace/WorkspaceNotification.h"

#include <optional>
#include <string>
#include <vector>

namespace vell {

// The system asks the application to quit.
struct QuitRequest {};

// The switches of opening an application bundle (NSWorkspace.OpenConfiguration), as the system sets them.
struct ApplicationOpenConfiguration {
    bool activates = true;
    bool addsToRecentItems = true;
    bool createsNewApplicationInstance = false;
    bool promptsUserIfNeeded = true;

    bool operator==(const ApplicationOpenConfiguration&) const = default;
};

// The running applications and what happens to them, and the application's own activation policy.
class Workspace {
public:
    virtual ~Workspace() = default;

    // In the order they were launched.
    virtual std::vector<RunningApplication> runningApplications() = 0;
    virtual std::optional<RunningApplication> frontmostApplication() = 0;
    // The frontmost application observed (key-value observation of frontmostApplication): the current one as a
    // receiver subscribes, then each new one, on the main run loop.
    virtual Publisher<std::optional<RunningApplication>> frontmostApplicationChanges() = 0;
    virtual std::optional<RunningApplication> runningApplication(ProcessID processIdentifier) = 0;
    // Whether the process exists (`kill` with signal 0), whether or not it is an application.
    virtual ProcessLiveness processLiveness(ProcessID processIdentifier) = 0;
    // The process's short command name (`proc_name`), for any process; none when it cannot be read.
    virtual std::optional<std::string> processName(ProcessID processIdentifier) = 0;
    // Brings the application to the front; answers whether it is frontmost now.
    virtual bool activate(ProcessID processIdentifier) = 0;
    // The calling application's own policy.
    virtual ActivationPolicy activationPolicy() = 0;
    virtual void setActivationPolicy(ActivationPolicy policy) = 0;
    // Makes the calling application the active one, whichever application is active now.
    virtual void activateIgnoringOtherApps() = 0;
    // The calling application gives up being active; the application active before it becomes active again.
    virtual void deactivate() = 0;
    // Hides or shows every item of the calling application's main menu: while it is hidden and the application
    // is active, the menu bar shows no application menus.
    virtual void setMainMenuItemsHidden(bool hidden) = 0;
    // The application whose menus the menu bar shows: the active one.
    virtual std::optional<RunningApplication> menuBarOwningApplication() = 0;
    // The menu-bar owning application observed, as frontmostApplicationChanges observes the frontmost one.
    virtual Publisher<std::optional<RunningApplication>> menuBarOwningApplicationChanges() = 0;
    // Opens the URL with the application that handles it, as a person following a link would; answers whether
    // one took it.
    virtual bool openURL(const std::string& url) = 0;
    // Shows the files in the Finder, selected (NSWorkspace activateFileViewerSelectingURLs).
    virtual void activateFileViewerSelecting(const std::vector<std::string>& paths) = 0;
    // Where the application with the bundle identifier is on disk, as the system finds it; none when it knows
    // of none.
    virtual std::optional<std::string> applicationPath(const std::string& bundleIdentifier) = 0;
    // The bundle name ("CFBundleName") of the application bundle at the path; none when no bundle opens there.
    virtual std::optional<std::string> bundleName(const std::string& applicationPath) = 0;
    // Whether anything exists at the path (a file or a folder), as the file manager sees it.
    virtual bool fileExists(const std::string& path) = 0;
    // The icon the system shows for the file at the path; null when it has none.
    virtual ImageRef icon(const std::string& path) = 0;
    // Tells the system that the calling application quits, which takes it off the running applications.
    virtual void terminate() = 0;
    // Asks another application to quit, as the system's terminate request does; it may take its time or never
    // quit. Answers whether the request was accepted (false when no such application runs or it refused).
    virtual bool requestTermination(ProcessID processIdentifier) = 0;
    // Ends another application at once, without asking it.
    virtual void forceTerminate(ProcessID processIdentifier) = 0;
    // The system asks the calling application to quit (another instance's terminate request, the person's quit);
    // published on the main run loop.
    virtual Publisher<QuitRequest> quitRequests() = 0;
    // Opens a new instance of the application whose executable is at the path, beside the calling one and not
    // activated: in a session of its own, with the caller's environment and none of its open descriptors.
    // Answers what went wrong, or none when the instance started.
    virtual std::optional<std::string> openNewApplicationInstance(const std::string& executablePath) = 0;
    // Opens the application installed at the bundle path with the switches (NSWorkspace
    // openApplication(at:configuration:)), once it has started. Answers what went wrong, or none.
    virtual std::optional<std::string> openApplication(const std::string& bundlePath,
                                                       const ApplicationOpenConfiguration& configuration) = 0;
    // Published on the main run loop.
    virtual Publisher<WorkspaceNotification> notifications() = 0;
    // Whether the person asked the system to reduce transparency (an accessibility display option).
    virtual bool accessibilityDisplayShouldReduceTransparency() = 0;
    // The system's presentation options (currentSystemPresentationOptions): the current ones, then each change,
    // on the main run loop.
    virtual Publisher<PresentationOptions> systemPresentationOptions() = 0;
    // The Apple events other processes send the calling application (a URL to open, a reopen), published on the
    // main run loop in the order they came.
    virtual Publisher<AppleEvent> appleEvents() = 0;
    // The signing information of the code the process runs, read from that very process.
    virtual CodeSigningResult signingInformation(ProcessID processIdentifier) = 0;
    // The URL schemes the running application registers (its Info.plist's URL types), in lower case; none for a
    // process that runs no application.
    virtual std::vector<std::string> registeredURLSchemes(ProcessID processIdentifier) = 0;
};

}  // namespace vell
