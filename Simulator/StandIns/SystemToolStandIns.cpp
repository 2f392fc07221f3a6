/*
 * Acts out three macOS command-line tools through calls to the simulator. Each tool function
 * checks its words first and answers 1 with a usage line when their form is wrong, so a malformed
 * command makes no call. It then turns the words into control calls on the link it was given and
 * folds the replies into an exit status, 0 or 1. The shared main at the end makes the connection,
 * passes on the words after the program name, and supplies the function that prefixes messages and
 * writes them to standard error.
 */
#include "Simulator/StandIns/SystemToolStandIns.h"

#include "Simulator/Link/SocketLink.h"
#include "Simulator/Link/SocketPath.h"
#include "Simulator/Protocol/CallNames.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace vell::sim {

namespace {

using nlohmann::json;

constexpr int kFailure = 1;

// The executable's name of an application: its bundle's file name without the extension.
std::string executableName(const json& application) {
    // A missing or null path fails the string test and yields an empty name. For
    // "/Applications/Clock.app" the stem is "Clock".
    const json& path = application.value("bundlePath", json());
    return path.is_string() ? std::filesystem::path(path.get<std::string>()).stem().string() : std::string();
}

bool isNamed(const json& application, const std::string& name) {
    return application.value("name", json()) == name || executableName(application) == name;
}

}  // namespace

int runKillall(Link& link, const std::vector<std::string>& arguments, const std::function<void(std::string)>& error) {
    if (arguments.size() != 1) {
        error("usage: killall NAME");
        return kFailure;
    }
    const Reply running = link.call(callNames::workspace::runningApplications);
    bool quitAny = false;
    // A failed listing counts as an empty one, so it ends in the same message and status as no
    // match.
    for (const json& application : running.ok() ? running.result : json::array()) {
        if (!isNamed(application, arguments[0])) continue;
        // The |= evaluates its right side even once quitAny is true, so later matches are still
        // told to quit. One accepted quit is enough for status 0.
        quitAny |= link.call(callNames::control::quit, {{"pid", application.at("pid")}}).ok();
    }
    if (!quitAny) error("No matching processes belonging to you were found");
    return quitAny ? 0 : kFailure;
}

int runTccutil(Link& link, const std::vector<std::string>& arguments, const std::function<void(std::string)>& error) {
    if (arguments.size() != 3 || arguments[0] != "reset") {
        error("usage: tccutil reset SERVICE BUNDLE_ID");
        return kFailure;
    }
    const std::string& service = arguments[1];
    Reply reply;
    if (service == "Accessibility") {
        reply = link.call(callNames::control::setAccessibilityTrusted, {{"bundleIdentifier", arguments[2]}, {"trusted", false}});
    } else if (service == "ScreenCapture") {
        reply = link.call(callNames::control::setScreenCaptureAllowed, {{"bundleIdentifier", arguments[2]}, {"allowed", false}});
    } else {
        error("Failed to reset " + service + ": no such service");
        return kFailure;
    }
    if (reply.ok()) return 0;
    error("Failed to reset " + service + " approval status for " + arguments[2] + ": " + reply.message);
    return kFailure;
}

int runLaunchctl(Link& link, const std::vector<std::string>& arguments, const std::function<void(std::string)>& error) {
    // Decided before the form check, because it sets the expected count: three words with -k, two
    // without.
    const bool endRunning = arguments.size() == 3 && arguments[1] == "-k";
    if (arguments.empty() || arguments[0] != "kickstart" || arguments.size() != (endRunning ? 3u : 2u)) {
        error("usage: launchctl kickstart [-k] gui/UID/LABEL");
        return kFailure;
    }
    const std::string domain = "gui/" + std::to_string(::getuid()) + "/";
    const std::string& target = arguments.back();
    // Equal sizes mean that nothing follows the last slash. For user 501,
    // "gui/501/com.example.agent" passes and leaves the label "com.example.agent", while
    // "gui/501/" is refused.
    if (!target.starts_with(domain) || target.size() == domain.size()) {
        error("Could not find service in domain for " + target);
        return kFailure;
    }
    const Reply reply = link.call(callNames::control::kickstart, {{"label", target.substr(domain.size())}, {"endRunning", endRunning}});
    if (reply.ok()) return 0;
    error(reply.message);
    return kFailure;
}

int runStandIn(const char* toolName, int argc, char** argv,
               int (*run)(Link&, const std::vector<std::string>&, const std::function<void(std::string)>&)) {
    const auto complain = [toolName](const std::string& message) { std::fprintf(stderr, "%s: %s\n", toolName, message.c_str()); };
    try {
        const auto link = SocketLink::connect(simulatorSocketPath(), nullptr);
        return run(*link, std::vector<std::string>(argv + 1, argv + argc), complain);
    } catch (const std::exception& failure) {
        // Also catches what the tool function throws, such as at() on a reply without "pid".
        complain(failure.what());
        return kFailure;
    }
}

}  // namespace vell::sim
