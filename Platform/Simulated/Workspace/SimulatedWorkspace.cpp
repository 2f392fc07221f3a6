/*
 * Answers questions about applications, processes and files by sending a named call over the link
 * and turning the JSON reply into the platform's types. A reply that failed or has another shape
 * generally becomes none, false or an empty list, while a few methods then ask this machine
 * instead. News comes the other way: the constructor registers push handlers that feed the
 * subjects behind the publishers, and the destructor removes them because they capture this
 * object. The frontmost and menu bar publishers combine both paths, as a notification makes them
 * ask again.
 */
#include "Platform/Simulated/Workspace/SimulatedWorkspace.h"

#include "Platform/Bundle/Bundle.h"
#include "Platform/Coding/ExactInteger.h"
#include "Platform/Graphics/Png.h"
#include "Platform/Simulated/ScreenCapture/CaptureWire.h"
#include "Simulator/Protocol/AppleEventWire.h"
#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Protocol/Codec.h"

#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

namespace vell {

namespace {

using nlohmann::json;

// Null, and a value of some other type, counts as no text, so callers can pass a field that may be
// null without testing it first.
std::optional<std::string> optionalText(const json& value) {
    if (!value.is_string()) return std::nullopt;
    return value.get<std::string>();
}

// Fields read with at() are required: a missing one, or one of the wrong type, throws out of this
// function. The bundle's identifier and path must be present too, but may be null.
RunningApplication applicationFrom(const json& description) {
    RunningApplication application;
    application.processIdentifier = description.at("pid").get<ProcessID>();
    application.bundleIdentifier = optionalText(description.at("bundleIdentifier"));
    application.localizedName = description.at("name").get<std::string>();
    application.bundlePath = optionalText(description.at("bundlePath"));
    // The one field that may be absent altogether: value() then gives a null, which optionalText
    // reads as none.
    application.executablePath = optionalText(description.value("executablePath", json()));
    // The wire carries milliseconds, so 1500 is one and a half seconds after the epoch.
    application.launchDate = WallInstant(std::chrono::milliseconds(description.at("launchDate").get<std::int64_t>()));
    application.activationPolicy = sim::codec::decodeActivationPolicy(description.at("activationPolicy"));
    application.isActive = description.at("active").get<bool>();
    application.isFinishedLaunching = description.at("finishedLaunching").get<bool>();
    return application;
}

// Built once at the first call and shared from then on. A name that is not a key here is no
// workspace notification to readWorkspaceNotification.
const std::map<std::string, WorkspaceNotificationKind, std::less<>>& notificationKinds() {
    static const std::map<std::string, WorkspaceNotificationKind, std::less<>> kinds = {
        {"didLaunchApplication", WorkspaceNotificationKind::didLaunchApplication},
        {"didTerminateApplication", WorkspaceNotificationKind::didTerminateApplication},
        {"didActivateApplication", WorkspaceNotificationKind::didActivateApplication},
        {"didDeactivateApplication", WorkspaceNotificationKind::didDeactivateApplication},
        {"activeSpaceDidChange", WorkspaceNotificationKind::activeSpaceDidChange},
        {"screensDidSleep", WorkspaceNotificationKind::screensDidSleep},
        {"screensDidWake", WorkspaceNotificationKind::screensDidWake},
        {"didMount", WorkspaceNotificationKind::didMount},
        {"didUnmount", WorkspaceNotificationKind::didUnmount},
        {"didRenameVolume", WorkspaceNotificationKind::didRenameVolume},
        {"accessibilityDisplayOptionsDidChange", WorkspaceNotificationKind::accessibilityDisplayOptionsDidChange},
    };
    return kinds;
}

// None means a push of another kind, such as the presentation options change that shares the
// "notification" channel; an exception means a malformed one. The name is looked up first, so the
// information of an unknown notification is not examined. A push named "didMount" with an empty
// object as its information gives didMount and no pid.
std::optional<WorkspaceNotification> readWorkspaceNotification(const json& push) {
    const auto kind = notificationKinds().find(push.at("name").get<std::string>());
    if (kind == notificationKinds().end()) return std::nullopt;
    const json& info = push.at("info");
    // contains() answers false for a value that is no object, so without this test an array here
    // would pass as a notification that has no pid.
    if (!info.is_object()) throw std::invalid_argument("a notification's information that is no object");
    std::optional<ProcessID> pid;
    // A plain get() would quietly cut a fraction off, making 12 of 12.7 and so naming another
    // process.
    if (info.contains("pid")) pid = requireExactInteger<ProcessID>(info.at("pid"));
    return WorkspaceNotification{kind->second, pid};
}

// Registered for the same pushes as readWorkspaceNotification, and picks out the single name that
// the other reader passes over. Once the name matches, missing options throw rather than give
// none.
std::optional<PresentationOptions> readPresentationOptions(const json& push) {
    if (!sim::isNotificationNamed(push, "presentationOptionsDidChange")) return std::nullopt;
    return requireExactInteger<PresentationOptions>(push.at("info").at("options"));
}

// A failed decode becomes an exception, since none would say that the push was meant for some
// other reader.
std::optional<AppleEvent> readAppleEvent(const json& push) {
    auto event = sim::appleEventWire::decode(push.at("event"));
    if (!event) throw std::invalid_argument("no Apple event");
    return event;
}

// What can change which application is frontmost.
bool mayChangeFrontmost(WorkspaceNotificationKind kind) {
    // Termination counts because the frontmost application may be the one that ended. A launch
    // alone is not listed and causes no new reading.
    return kind == WorkspaceNotificationKind::didActivateApplication ||
           kind == WorkspaceNotificationKind::didDeactivateApplication ||
           kind == WorkspaceNotificationKind::didTerminateApplication;
}

}  // namespace

// The subjects are declared before the handler ids in the class, so they are already built when
// the handlers that send to them are registered.
SimulatedWorkspace::SimulatedWorkspace(sim::Link& link)
    : link_(link),
      pushHandler_(link.addPushReader("notification", readWorkspaceNotification,
                                      [this](const WorkspaceNotification& notification) { notifications_.send(notification); })),
      presentationOptionsHandler_(link.addPushReader("notification", readPresentationOptions,
                                                     [this](PresentationOptions options) { presentationOptions_.set(options); })),
      quitRequestHandler_(link.addPushHandler(sim::callNames::pushes::quitRequest,
                                              [this](const json&) { quitRequests_.send(QuitRequest{}); })),
      appleEventHandler_(link.addPushReader(sim::callNames::pushes::appleEvent, readAppleEvent,
                                            [this](const AppleEvent& event) { appleEvents_.send(event); })) {
    // Subscribing comes after the handlers are in place, so that the first notification already
    // has a reader.
    link_.call(sim::callNames::notifications::subscribe);
    // Pushes tell only of changes, so the present options are asked for once. Asking after the
    // subscription means a change made before it took effect is in the answer. If the call fails
    // or gives no unsigned number, the value stays as it was, at first 0.
    const sim::Reply options = link_.call(sim::callNames::workspace::presentationOptions);
    if (options.ok() && options.result.is_number_unsigned()) presentationOptions_.set(options.result.get<PresentationOptions>());
}

// The handlers hold a pointer to this object, so they are removed here, before the subjects they
// send to are destroyed.
SimulatedWorkspace::~SimulatedWorkspace() {
    link_.removePushHandler(appleEventHandler_);
    link_.removePushHandler(quitRequestHandler_);
    link_.removePushHandler(presentationOptionsHandler_);
    link_.removePushHandler(pushHandler_);
}

// The simulated Mac keeps its accessibility display options with the host's facts.
bool SimulatedWorkspace::accessibilityDisplayShouldReduceTransparency() {
    const sim::Reply reply = link_.call(sim::callNames::host::info);
    if (!reply.ok() || !reply.result.is_object()) return false;
    const auto found = reply.result.find("reduceTransparency");
    // The type is tested before get(), which throws for a value that is no boolean. A missing
    // field reads as false.
    return found != reply.result.end() && found->is_boolean() && found->get<bool>();
}

// An empty list can also mean that the call failed. One record that applicationFrom cannot read
// throws for the whole list.
std::vector<RunningApplication> SimulatedWorkspace::runningApplications() {
    const sim::Reply reply = link_.call(sim::callNames::workspace::runningApplications);
    std::vector<RunningApplication> applications;
    if (!reply.ok() || !reply.result.is_array()) return applications;
    for (const json& description : reply.result) applications.push_back(applicationFrom(description));
    return applications;
}

// Takes the first application marked active, and gives none when there is no such one or the list
// could not be had.
std::optional<RunningApplication> SimulatedWorkspace::frontmostApplication() {
    for (RunningApplication& application : runningApplications()) {
        // The list is a temporary of this loop, so its element can be moved out instead of copied.
        if (application.isActive) return std::move(application);
    }
    return std::nullopt;
}

// Passes the getter itself, which applicationChanges calls at the subscription and again after
// later notifications.
Publisher<std::optional<RunningApplication>> SimulatedWorkspace::frontmostApplicationChanges() {
    return applicationChanges(&SimulatedWorkspace::frontmostApplication);
}

// Each reading here can cost two calls, one for the owner's pid and one for its record.
Publisher<std::optional<RunningApplication>> SimulatedWorkspace::menuBarOwningApplicationChanges() {
    return applicationChanges(&SimulatedWorkspace::menuBarOwningApplication);
}

// Each subscription keeps its own last application. If process 10 was told last, another
// activation of 10 sends nothing, while a reading that gives 20 sends 20 and remembers it. The
// closures use this object, so it must outlive the subscriptions.
Publisher<std::optional<RunningApplication>> SimulatedWorkspace::applicationChanges(
    std::optional<RunningApplication> (SimulatedWorkspace::*read)()) {
    using Application = std::optional<RunningApplication>;
    return Publisher<Application>([this, read](Receiver<Application> receiver) {
        // Held by a shared pointer because the handler below must update the value from one
        // notification to the next, and its own captures are constant.
        auto last = std::make_shared<Application>((this->*read)());
        receiver(*last);
        // Only a different application is a change, as the observed property would tell it.
        return notifications_.publisher().sink([this, read, receiver, last](const WorkspaceNotification& notification) {
            // Tested before reading, because a reading goes over the link.
            if (!mayChangeFrontmost(notification.kind)) return;
            Application current = (this->*read)();
            // Only the process is compared, so a change in another field of the same application,
            // such as its finished launching, is not sent.
            if (processOf(current) == processOf(*last)) return;
            *last = std::move(current);
            receiver(*last);
        });
    });
}

// One application's record, not the whole list: the item model asks this for every item it reads.
std::optional<RunningApplication> SimulatedWorkspace::runningApplication(ProcessID processIdentifier) {
    // A null result is no object either, and so gives none.
    const sim::Reply reply = link_.call(sim::callNames::workspace::application, {{"pid", processIdentifier}});
    if (!reply.ok() || !reply.result.is_object()) return std::nullopt;
    return applicationFrom(reply.result);
}

// A boolean is the simulated Mac's verdict. A failed call or a result of another type leaves the
// question to this machine's system.
ProcessLiveness SimulatedWorkspace::processLiveness(ProcessID processIdentifier) {
    const sim::Reply reply = link_.call(sim::callNames::workspace::processLiveness, {{"pid", processIdentifier}});
    if (reply.ok() && reply.result.is_boolean()) {
        return reply.result.get<bool>() ? ProcessLiveness::alive : ProcessLiveness::gone;
    }
    // Signal 0 delivers nothing; the system only checks that the process exists and may be
    // signalled.
    if (::kill(processIdentifier, 0) == 0) return ProcessLiveness::alive;
    // ESRCH says there is no such process. Another error, such as EPERM for a process of another
    // user, is told as notPermitted and not as gone.
    return errno == ESRCH ? ProcessLiveness::gone : ProcessLiveness::notPermitted;
}

std::optional<std::string> SimulatedWorkspace::processName(ProcessID processIdentifier) {
    const sim::Reply reply = link_.call(sim::callNames::workspace::processName, {{"pid", processIdentifier}});
    if (reply.ok() && reply.result.is_string()) return reply.result.get<std::string>();
    // Process directories under /proc have positive numbers, so there is nothing to look up for
    // zero or less.
    if (processIdentifier <= 0) return std::nullopt;
    std::ifstream comm("/proc/" + std::to_string(processIdentifier) + "/comm");
    std::string name;
    // Reading fails when the file could not be opened, as for a process that has ended. Linux cuts
    // the name in this file to 15 characters.
    if (!std::getline(comm, name)) return std::nullopt;
    return name;
}

// True needs both a successful call and a result of true, so false does not tell a refusal from a
// failed call.
bool SimulatedWorkspace::activate(ProcessID processIdentifier) {
    const sim::Reply reply = link_.call(sim::callNames::workspace::activate, {{"pid", processIdentifier}});
    return reply.ok() && reply.result.is_boolean() && reply.result.get<bool>();
}

bool SimulatedWorkspace::openURL(const std::string& url) {
    const sim::Reply reply = link_.call(sim::callNames::workspace::openURL, {{"url", url}});
    return reply.ok() && reply.result.is_boolean() && reply.result.get<bool>();
}

// The interface returns nothing, so the reply is dropped and a failure goes unnoticed by the
// caller.
void SimulatedWorkspace::activateFileViewerSelecting(const std::vector<std::string>& paths) {
    link_.call(sim::callNames::workspace::revealFiles, {{"paths", paths}});
}

// None stands both for a failed call and for a result that is not text.
std::optional<std::string> SimulatedWorkspace::applicationPath(const std::string& bundleIdentifier) {
    const sim::Reply reply = link_.call(sim::callNames::workspace::applicationPath, {{"bundleIdentifier", bundleIdentifier}});
    return reply.ok() ? optionalText(reply.result) : std::nullopt;
}

std::optional<std::string> SimulatedWorkspace::bundleName(const std::string& applicationPath) {
    const sim::Reply reply = link_.call(sim::callNames::workspace::bundleName, {{"path", applicationPath}});
    return reply.ok() ? optionalText(reply.result) : std::nullopt;
}

bool SimulatedWorkspace::fileExists(const std::string& path) {
    const sim::Reply reply = link_.call(sim::callNames::workspace::fileExists, {{"path", path}});
    // Only a boolean settles the matter, false included; with any other reply the path is looked
    // up on this computer.
    if (reply.ok() && reply.result.is_boolean()) return reply.result.get<bool>();
    std::error_code error;
    // The overload with an error code gives false where the other would throw, for instance for a
    // path in a directory that may not be searched.
    return std::filesystem::exists(path, error);
}

// A bundle on this computer that names its icon shows that picture, as the Finder shows it; the simulated Mac draws
// the icon of any other file.
ImageRef SimulatedWorkspace::icon(const std::string& path) {
    if (const std::optional<Bundle> bundle = Bundle::at(path)) {
        if (const auto file = bundle->iconFile()) {
            try {
                return readPng(*file);
            } catch (const std::exception&) {
                // The simulated Mac's drawing stands in for an icon that does not read.
            }
        }
    }
    const sim::Reply reply = link_.call(sim::callNames::workspace::iconForFile, {{"path", path}});
    // Without an icon the answer is a null image, which callers must expect.
    if (!reply.ok() || reply.result.is_null()) return nullptr;
    try {
        return captureWire::decodeFrame(reply.result);
    } catch (const std::exception&) {
        // A frame that does not decode is treated like a missing icon, so the exception does not
        // reach the caller.
        return nullptr;
    }
}

CodeSigningResult SimulatedWorkspace::signingInformation(ProcessID processIdentifier) {
    const sim::Reply reply = link_.call(sim::callNames::workspace::signingInformation, {{"pid", processIdentifier}});
    // A failed call passes its own error on, while a successful one with a result of the wrong
    // shape gives -1. Success is 0 even when the team identifier is none.
    if (!reply.ok() || !reply.result.is_object()) return {std::nullopt, reply.ok() ? -1 : reply.error};
    return {CodeSigningInformation{optionalText(reply.result.value("teamIdentifier", json()))}, 0};
}

std::vector<std::string> SimulatedWorkspace::registeredURLSchemes(ProcessID processIdentifier) {
    const sim::Reply reply = link_.call(sim::callNames::workspace::urlSchemes, {{"pid", processIdentifier}});
    std::vector<std::string> schemes;
    if (!reply.ok() || !reply.result.is_array()) return schemes;
    for (const json& scheme : reply.result) {
        // Entries that are not text are skipped and the rest kept: "http", 5, "mailto" gives
        // "http" and "mailto".
        if (scheme.is_string()) schemes.push_back(scheme.get<std::string>());
    }
    return schemes;
}

void SimulatedWorkspace::terminate() { link_.call(sim::callNames::workspace::terminate); }

bool SimulatedWorkspace::requestTermination(ProcessID processIdentifier) {
    const sim::Reply reply = link_.call(sim::callNames::workspace::requestTermination, {{"pid", processIdentifier}});
    return reply.ok() && reply.result.is_boolean() && reply.result.get<bool>();
}

void SimulatedWorkspace::forceTerminate(ProcessID processIdentifier) {
    link_.call(sim::callNames::workspace::forceTerminate, {{"pid", processIdentifier}});
}

// The returned text is the error: none means that the application was opened.
std::optional<std::string> SimulatedWorkspace::openApplication(const std::string& bundlePath,
                                                               const ApplicationOpenConfiguration& configuration) {
    const sim::Reply reply = link_.call(sim::callNames::workspace::openApplication,
                                        {{"path", bundlePath},
                                         {"activates", configuration.activates},
                                         {"addsToRecentItems", configuration.addsToRecentItems},
                                         {"createsNewApplicationInstance", configuration.createsNewApplicationInstance},
                                         {"promptsUserIfNeeded", configuration.promptsUserIfNeeded}});
    if (reply.ok()) return std::nullopt;
    // An empty message is replaced, so that a failure comes with words to show.
    return reply.message.empty() ? std::string("the application could not be opened") : reply.message;
}

// An application instance on the simulated Mac is a process of its own that joins the simulator when it starts.
std::optional<std::string> SimulatedWorkspace::openNewApplicationInstance(const std::string& executablePath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The first descriptor closed is 3, so the new process keeps only its standard input, output
    // and error, and inherits none of this process's other open files or sockets.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The new instance starts with the signals as a fresh process has them, not as this one blocks its quit signals.
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    // Signals that this process ignores would stay ignored in the new program, so all are set back
    // to their defaults.
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    // The two signal sets above take effect only with their flags. The session flag gives the
    // instance a session of its own, apart from this process's terminal.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    // The array must end in a null pointer. The cast only satisfies the parameter's type, as
    // posix_spawn does not change the strings.
    char* const arguments[] = {const_cast<char*>(executablePath.c_str()), nullptr};
    pid_t pid = 0;
    // The error comes back as the return value and not through errno. The new process gets this
    // one's environment.
    const int error = posix_spawn(&pid, executablePath.c_str(), &actions, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return "The application \"" + executablePath + "\" could not be opened: " + std::strerror(error);
    return std::nullopt;
}

void SimulatedWorkspace::setActivationPolicy(ActivationPolicy policy) {
    link_.call(sim::callNames::workspace::setActivationPolicy, {{"policy", sim::codec::encode(policy)}});
}

// A failed call and a policy that does not decode both read as prohibited, so this method gives a
// policy even without a usable answer.
ActivationPolicy SimulatedWorkspace::activationPolicy() {
    const sim::Reply reply = link_.call(sim::callNames::workspace::activationPolicy);
    if (!reply.ok()) return ActivationPolicy::prohibited;
    try {
        return sim::codec::decodeActivationPolicy(reply.result);
    } catch (const std::exception&) {
        return ActivationPolicy::prohibited;
    }
}

// Sends no pid, unlike activate(), which names the process to bring forward.
void SimulatedWorkspace::activateIgnoringOtherApps() { link_.call(sim::callNames::workspace::activateSelf); }

void SimulatedWorkspace::deactivate() { link_.call(sim::callNames::workspace::deactivate); }

void SimulatedWorkspace::setMainMenuItemsHidden(bool hidden) {
    link_.call(sim::callNames::workspace::setMainMenuHidden, {{"hidden", hidden}});
}

// Works in two steps: the first call gives the owner's pid, the second its record. The result is
// none if either yields nothing, as when the second call no longer finds the application.
std::optional<RunningApplication> SimulatedWorkspace::menuBarOwningApplication() {
    const sim::Reply reply = link_.call(sim::callNames::workspace::menuBarOwner);
    // A null result is no integer, so it ends here without a second call.
    if (!reply.ok() || !reply.result.is_number_integer()) return std::nullopt;
    return runningApplication(reply.result.get<ProcessID>());
}

}  // namespace vell
