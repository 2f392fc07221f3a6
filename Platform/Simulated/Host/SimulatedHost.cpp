/*
 * Answers questions about the host by asking the simulated Mac over the link, with a fallback for
 * each when the call fails or the answer has the wrong shape. Changes take another path: three
 * readers listen to the same "notification" pushes, and each picks out its own kind and sends it
 * through its own subject. The constructor adds the readers first and then subscribes.
 */
#include "Platform/Simulated/Host/SimulatedHost.h"

#include "Simulator/Model/WorldNotification.h"
#include "Simulator/Protocol/CallNames.h"

#include <cerrno>

namespace vell {

namespace {

// A text field of the host's answer; none when the call failed or the field is not text.
std::optional<std::string> infoText(sim::Link& link, const char* field) {
    const sim::Reply reply = link.call(sim::callNames::host::info);
    if (!reply.ok() || !reply.result.is_object()) return std::nullopt;
    const auto found = reply.result.find(field);
    if (found == reply.result.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

// None means the push is some other notification, which this reader passes over. A push of the
// right name but without its level throws. Only "critical" reads as critical; any other text
// counts as a warning.
std::optional<MemoryPressure> readMemoryPressure(const nlohmann::json& push) {
    if (!sim::isNotificationNamed(push, "memoryPressure")) return std::nullopt;
    return push.at("info").at("level").get<std::string>() == "critical" ? MemoryPressure::critical
                                                                        : MemoryPressure::warning;
}

std::optional<bool> readReduceMotion(const nlohmann::json& push) {
    if (!sim::isNotificationNamed(push, "accessibilityDisplayOptionsDidChange")) return std::nullopt;
    return push.at("info").at("reduceMotion").get<bool>();
}

std::optional<std::monostate> readAppearanceChange(const nlohmann::json& push) {
    if (!sim::isNotificationNamed(push, sim::notifications::appleInterfaceThemeChanged)) return std::nullopt;
    return std::monostate{};
}

}  // namespace

SimulatedHost::SimulatedHost(sim::Link& link)
    : link_(link), pushHandler_(link.addPushReader("notification", readMemoryPressure, [this](MemoryPressure pressure) {
          memoryPressure_.send(pressure);
      })),
      reduceMotionHandler_(link.addPushReader("notification", readReduceMotion,
                                              [this](bool reduceMotion) { reduceMotion_.send(reduceMotion); })),
      appearanceHandler_(link.addPushReader("notification", readAppearanceChange,
                                            [this](std::monostate change) { appearanceChanges_.send(change); })) {
    // Comes after the readers are in place, so that a push following the subscription at once
    // finds them.
    link_.call(sim::callNames::notifications::subscribe);
}

// The readers capture this, so they are removed here, before the subjects they send to are
// destroyed.
SimulatedHost::~SimulatedHost() {
    link_.removePushHandler(appearanceHandler_);
    link_.removePushHandler(reduceMotionHandler_);
    link_.removePushHandler(pushHandler_);
}

bool SimulatedHost::reduceMotion() {
    const sim::Reply reply = link_.call(sim::callNames::host::info);
    if (!reply.ok() || !reply.result.is_object()) return false;
    const auto found = reply.result.find("reduceMotion");
    // A missing or non-boolean field counts as false, as a failed call does; the type check also
    // keeps get from throwing.
    return found != reply.result.end() && found->is_boolean() && found->get<bool>();
}

std::optional<std::string> SimulatedHost::hardwareModel() {
    auto model = infoText(link_, "hardwareModel");
    if (model && model->empty()) return std::nullopt;
    return model;
}

// Works in two steps, like sysctl: a call with null records reports the bytes needed, and a second
// call with a buffer fills it. The list is asked for anew each time, so it may have grown in
// between.
int SimulatedHost::readProcessTable(KernelProcessRecord* records, std::size_t& size) {
    const sim::Reply reply = link_.call(sim::callNames::host::processTable);
    if (!reply.ok() || !reply.result.is_array()) return EIO;
    const std::size_t needed = reply.result.size() * KernelProcessRecord::kSize;
    if (!records) {
        size = needed;
        return 0;
    }
    // With three names, a buffer of two records gives ENOMEM and leaves both the buffer and size
    // untouched. On success size becomes the bytes written.
    if (size < needed) return ENOMEM;
    for (std::size_t index = 0; index < reply.result.size(); ++index) {
        const nlohmann::json& name = reply.result[index];
        // The record is reset first because string::copy writes no terminator; copying at most
        // kShortNameSize - 1 characters leaves the last one as reset. An entry that is not text
        // still takes up its cleared record.
        records[index] = {};
        if (name.is_string()) name.get<std::string>().copy(records[index].shortName, KernelProcessRecord::kShortNameSize - 1);
    }
    size = needed;
    return 0;
}

std::string SimulatedHost::operatingSystemVersionString() {
    return "Version " + infoText(link_, "systemVersion").value_or(UserAccount::kUnknown);
}

std::string SimulatedHost::launchAgentDirectory() {
    // Without an answer from the simulated Mac, the base class's own directory is used.
    return infoText(link_, "launchAgentDirectory").value_or(Host::launchAgentDirectory());
}

std::string SimulatedHost::effectiveAppearanceName() {
    const sim::Reply reply = link_.call(sim::callNames::host::appearance);
    // The standard light appearance stands in when none can be read.
    if (!reply.ok() || !reply.result.is_string()) return "NSAppearanceNameAqua";
    return reply.result.get<std::string>();
}

}  // namespace vell
