/*
 * Answers the workspace calls: which applications run, which is in front, and how to open,
 * activate and quit them. It also looks up bundles and files and subscribes a session to
 * notifications. Calls about another process take its pid from the arguments, while calls about
 * the caller use call.process(), which throws for a connection that is not a process. Lookups that
 * find nothing answer null in a successful reply, so a failure is left for bad arguments and the
 * like.
 */
#include "Platform/Coding/ExactInteger.h"
#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Protocol/Codec.h"
#include "Simulator/Service/CallTable.h"

#include <stdexcept>

namespace vell::sim {

namespace {

using nlohmann::json;

// Process holds missing text as an empty string, while callers are told of it as null.
json nullIfEmpty(const std::string& text) { return text.empty() ? json() : json(text); }

json describeApplication(const World& world, const Process& process) {
    // Launch times travel as whole milliseconds since the clock's epoch, with the rest cut off:
    // 1.5009 seconds after it becomes 1500.
    const auto launched = std::chrono::duration_cast<std::chrono::milliseconds>(process.launchDate.time_since_epoch());
    // The active flag compares against an optional, so it is false for this process when no
    // application is in front.
    return {{"pid", process.pid},
            {"bundleIdentifier", nullIfEmpty(process.bundleIdentifier)},
            {"name", process.name},
            {"bundlePath", nullIfEmpty(process.bundlePath)},
            {"executablePath", nullIfEmpty(process.executablePath)},
            {"launchDate", launched.count()},
            {"activationPolicy", codec::encode(process.activationPolicy)},
            {"active", world.frontmost() == process.pid},
            {"finishedLaunching", process.finishedLaunching}};
}

}  // namespace

void addWorkspaceCalls(CallTable& calls) {
    calls[callNames::workspace::runningApplications] = [](CallContext& call) {
        json applications = json::array();
        for (const Process& process : call.world.processes()) applications.push_back(describeApplication(call.world, process));
        return Reply::success(applications);
    };
    calls[callNames::workspace::application] = [](CallContext& call) {
        const Process* process = call.world.process(requireExactInteger<Pid>(call.args.at("pid")));
        // A pid that is not running answers null.
        return Reply::success(process ? describeApplication(call.world, *process) : json());
    };
    calls[callNames::workspace::processLiveness] = [](CallContext& call) {
        // The answer has three forms: true, false, and null when the World has no answer for this
        // pid. Null must not be taken for false.
        const auto alive = call.world.isOwnProcessAlive(requireExactInteger<Pid>(call.args.at("pid")));
        return Reply::success(alive ? json(*alive) : json());
    };
    calls[callNames::workspace::processName] = [](CallContext& call) {
        const Process* process = call.world.process(requireExactInteger<Pid>(call.args.at("pid")));
        // This is the processName field, which is separate from the name that describeApplication
        // reports.
        return Reply::success(process ? json(process->processName) : json());
    };
    calls[callNames::workspace::presentationOptions] = [](CallContext& call) {
        return Reply::success(call.world.presentationOptions());
    };
    calls[callNames::workspace::frontmost] = [](CallContext& call) {
        const auto frontmost = call.world.frontmost();
        return Reply::success(frontmost ? json(*frontmost) : json());
    };
    calls[callNames::workspace::activate] = [](CallContext& call) {
        const Pid pid = requireExactInteger<Pid>(call.args.at("pid"));
        call.world.activate(pid);
        // The reply is read back from the World after the attempt, so it is true just when the
        // process really is in front.
        return Reply::success(call.world.frontmost() == pid);
    };
    calls[callNames::workspace::activateSelf] = [](CallContext& call) {
        // Unlike activate, this does not report whether the caller came to the front.
        call.world.activate(call.process());
        return Reply::success();
    };
    calls[callNames::workspace::deactivate] = [](CallContext& call) {
        call.world.deactivate(call.process());
        return Reply::success();
    };
    calls[callNames::workspace::menuBarOwner] = [](CallContext& call) {
        // The frontmost application is taken as the menu bar's owner, so this answers the same as
        // the frontmost call.
        const auto owner = call.world.frontmost();
        return Reply::success(owner ? json(*owner) : json());
    };
    calls[callNames::workspace::setMainMenuHidden] = [](CallContext& call) {
        call.world.setMainMenuHidden(call.process(), call.args.at("hidden").get<bool>());
        return Reply::success();
    };
    calls[callNames::workspace::activationPolicy] = [](CallContext& call) {
        const Process* caller = call.world.process(call.process());
        // A session keeps its pid after the process has quit in the World, so the lookup can come
        // back empty on an open connection.
        if (!caller) throw std::invalid_argument("the calling process has quit");
        return Reply::success(codec::encode(caller->activationPolicy));
    };
    calls[callNames::workspace::setActivationPolicy] = [](CallContext& call) {
        call.world.setActivationPolicy(call.process(), codec::decodeActivationPolicy(call.args.at("policy")));
        // The reply is true whenever the policy could be decoded and set; a policy that cannot be
        // decoded throws and becomes a failure.
        return Reply::success(true);
    };
    calls[callNames::workspace::openURL] = [](CallContext& call) {
        return Reply::success(call.world.openURL(call.args.at("url").get<std::string>()));
    };
    calls[callNames::workspace::terminate] = [](CallContext& call) {
        // Quits the process in the World; the handler does not close the session, which
        // closeSession does later.
        call.world.quit(call.process());
        return Reply::success();
    };
    calls[callNames::workspace::openApplication] = [](CallContext& call) {
        // The four switches have no defaults: leaving one out throws before anything is opened.
        const OpenSwitches switches{.activates = call.args.at("activates").get<bool>(),
                                    .addsToRecentItems = call.args.at("addsToRecentItems").get<bool>(),
                                    .createsNewApplicationInstance = call.args.at("createsNewApplicationInstance").get<bool>(),
                                    .promptsUserIfNeeded = call.args.at("promptsUserIfNeeded").get<bool>()};
        return Reply::success(call.world.openApplication(call.args.at("path").get<std::string>(), switches));
    };
    calls[callNames::workspace::requestTermination] = [](CallContext& call) {
        // False means that there is no such process or that it is the window server. True means
        // that the request was delivered, not that the process has quit.
        return Reply::success(requestTermination(call, requireExactInteger<Pid>(call.args.at("pid"))));
    };
    calls[callNames::workspace::forceTerminate] = [](CallContext& call) {
        forceTerminate(call, requireExactInteger<Pid>(call.args.at("pid")));
        // Succeeds even when forceTerminate found nothing to end, so the reply says nothing about
        // the process.
        return Reply::success();
    };
    calls[callNames::workspace::applicationPath] = [](CallContext& call) {
        const auto path = call.world.applicationPath(call.args.at("bundleIdentifier").get<std::string>());
        return Reply::success(path ? json(*path) : json());
    };
    calls[callNames::workspace::bundleName] = [](CallContext& call) {
        const auto name = call.world.bundleNameAt(call.args.at("path").get<std::string>());
        return Reply::success(name ? json(*name) : json());
    };
    calls[callNames::workspace::fileExists] = [](CallContext& call) {
        const auto exists = call.world.bundleFileExists(call.args.at("path").get<std::string>());
        // Null means that the World cannot tell, which differs from false for a file known to be
        // absent.
        return Reply::success(exists ? json(*exists) : json());
    };
    calls[callNames::workspace::iconForFile] = [](CallContext& call) {
        const auto icon = call.world.iconForFile(call.args.at("path").get<std::string>());
        return Reply::success(icon ? codec::encode(*icon) : json());
    };
    calls[callNames::notifications::subscribe] = [](CallContext& call) {
        // A second subscribe keeps the first observer; registering again would deliver each
        // notification twice.
        if (!call.session.observer) {
            // The push function is copied into the observer because the CallContext is gone once
            // the call returns. closeSession removes the observer again.
            call.session.observer = call.world.observe([push = call.session.push](const WorldNotification& note) {
                push({{"push", "notification"}, {"name", note.name}, {"info", note.info}});
            });
        }
        return Reply::success();
    };
}

}  // namespace vell::sim
