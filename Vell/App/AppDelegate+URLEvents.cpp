/*
 * Takes "vell" URLs from Apple events to the settings URL entry, together with the application
 * that sent them. An event passes from the subscription to handleURLAppleEvent, which drops what
 * is not such a URL, then through senderOf to handleSettingsURL. The entry calls back into the
 * delegate to prompt the person and to perform an action.
 */
#include "Vell/App/AppDelegate.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Workspace/Workspace.h"
#include "Vell/URLScheme/SettingsURIAuthorization.h"

#include <algorithm>
#include <cstring>

namespace vell {

namespace {

constexpr FourCharCode kIntegerTypes[] = {descriptorTypes::kSInt16, descriptorTypes::kSInt32, descriptorTypes::kSInt64,
                                          descriptorTypes::kUInt16, descriptorTypes::kUInt32, descriptorTypes::kUInt64};

// An integer type's first four bytes (all of them when it has fewer) in the machine's order; any other type
// coerced, none when it cannot be.
std::int32_t senderProcessIdentifier(const AppleEventDescriptor& descriptor) {
    if (std::find(std::begin(kIntegerTypes), std::end(kIntegerTypes), descriptor.type) != std::end(kIntegerTypes)) {
        std::int32_t pid = 0;
        // The copy takes at most four bytes and never more than the data holds. On a little-endian
        // machine a two-byte 500 fills the low half of the zeroed result and gives 500; empty data
        // gives 0.
        std::memcpy(&pid, descriptor.data.data(), std::min(descriptor.data.size(), sizeof(pid)));
        return pid;
    }
    // Zero stands for no process here, and senderOf turns it away.
    return descriptor.coercedInt32().value_or(0);
}

}  // namespace

void AppDelegate::registerURLEventHandler() {
    // The closure uses the delegate, so the subscription is kept as a member and shares its
    // lifetime.
    urlEvents_ = workspace_.appleEvents().sink([this](const AppleEvent& event) {
        if (event.eventClass == appleEvents::kInternetEventClass && event.eventID == appleEvents::kGetURL) {
            handleURLAppleEvent(event);
        }
    });
}

void AppDelegate::handleURLAppleEvent(const AppleEvent& event) {
    const AppleEventDescriptor* directObject = event.parameter(appleEvents::kDirectObject);
    const auto text = directObject ? directObject->stringValue() : std::nullopt;
    if (!text) return;
    const auto url = URL::parse(*text);
    if (!url || url->scheme() != "vell") return;
    // An unknown sender does not stop the URL: it is passed on as nullopt, and the entry decides
    // what that means.
    handleSettingsURL(*url, senderOf(event));
}

std::optional<SettingsURISender> AppDelegate::senderOf(const AppleEvent& event) {
    requireMainActor();
    const AppleEventDescriptor* attribute = event.attribute(appleEvents::kSenderPID);
    if (!attribute) return std::nullopt;
    const ProcessID pid = senderProcessIdentifier(*attribute);
    if (pid <= 0) return std::nullopt;
    const auto application = workspace_.runningApplication(pid);
    if (!application || !application->bundleIdentifier) return std::nullopt;
    return SettingsURISender{*application->bundleIdentifier, pid};
}

void AppDelegate::handleSettingsURL(const URL& url, const std::optional<SettingsURISender>& sender) {
    requireMainActor();
    settingsURIEntry_.handle(url, sender);
}

SettingsURIEntry::Dependencies AppDelegate::settingsURIEntryDependencies() {
    // This runs from the member initialiser of settingsURIEntry_, so it can read only members
    // declared above that one. The two closures use the delegate when called, not while it is
    // being built.
    return {.routes = {defaults_, notifications_, screens_, bridging_, workspace_, distributedNotifications_},
            .consent = appState_->settingsURIConsent(),
            .prompt =
                [this](const SettingsURISender& sender, SettingsURIConsent::Answered answered) {
                    SettingsURIHandler::requestAuthorization(sender, workspace_, notifications_, defaults_,
                                                             std::move(answered));
                },
            .performAction = [this](SettingsURIAction action) { performSettingsURIAction(action); }};
}

}  // namespace vell
