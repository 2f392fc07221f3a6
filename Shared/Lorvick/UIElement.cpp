/*
 * Creates element handles and answers who an element is: its process, role, windows and equality
 * with another. The factories find applications through the workspace of the bound platform, ask
 * its accessibility service for a platform element and wrap that in the constructor, which
 * registers the shared storage. Reads made here go through callLocked on that storage and turn the
 * returned code into a result or an AXError, while role, subrole and windows build on the
 * attribute reads.
 */
#include "Shared/Lorvick/UIElement.h"

#include "Platform/Accessibility/AXPlatformElement.h"
#include "Platform/Accessibility/Accessibility.h"
#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/Lorvick/AXError.h"
#include "Shared/Lorvick/AttributeValue.h"
#include "Shared/Lorvick/CheckIsProcessTrusted.h"
#include "Shared/Lorvick/ElementCall.h"
#include "Shared/Lorvick/LorvickLog.h"

#include <mutex>

namespace vell::lorvick {

using detail::callLocked;

namespace {

// The system-wide element of the bound platform, made on first use.
struct SystemWide {
    std::mutex lock;
    std::optional<UIElement> element;
};

bool isRunning(ProcessID pid) { return PlatformBinding::platform().workspace().runningApplication(pid).has_value(); }

std::vector<UIElement> applicationElements(const std::function<bool(const RunningApplication&)>& isWanted) {
    std::vector<UIElement> elements;
    for (const RunningApplication& application : PlatformBinding::platform().workspace().runningApplications()) {
        if (!isWanted(application)) continue;
        // An application whose process identifier is negative yields no element and is dropped, so
        // the list can be shorter than the number of matches.
        if (auto element = UIElement::forKnownProcessID(application.processIdentifier)) elements.push_back(std::move(*element));
    }
    return elements;
}

}  // namespace

UIElement::UIElement(AXUIElementRef element) {
    const float defaultTimeout = defaultMessagingTimeout();
    detail::StorageRegistration registration = detail::registerStorage(element);
    storage_ = std::move(registration.storage);
    // Only a new registration gets the default. With a default of 2 seconds, an object first
    // wrapped and then set to 5 keeps 5 when it is wrapped again.
    if (!registration.isNew || defaultTimeout <= 0) return;
    try {
        setMessagingTimeout(defaultTimeout);
    } catch (const AXError& error) {
        // An AXError from applying the time-out does not leave the constructor: the handle exists
        // either way, just without the default.
        if (error.code() == AXErrorCode::invalidUIElement) return;  // already gone: nothing to tell
        lorvickLog().log(LogLevel::debug, "Could not apply default messaging timeout: " + error.description());
    }
}

std::optional<UIElement> UIElement::forKnownProcessID(ProcessID pid) {
    if (pid < 0) return std::nullopt;
    return UIElement(PlatformBinding::platform().accessibility().createApplication(pid));
}

std::optional<UIElement> UIElement::forProcessID(ProcessID pid) {
    const auto application = PlatformBinding::platform().workspace().runningApplication(pid);
    if (!application) return std::nullopt;
    return forKnownProcessID(application->processIdentifier);
}

std::optional<UIElement> UIElement::forRunningApplication(const RunningApplication& application) {
    // The record may outlive its process, so the workspace is asked again by process identifier.
    if (!isRunning(application.processIdentifier)) return std::nullopt;
    return forKnownProcessID(application.processIdentifier);
}

std::vector<UIElement> UIElement::all() {
    return applicationElements([](const RunningApplication& application) {
        return application.activationPolicy != ActivationPolicy::prohibited;
    });
}

std::vector<UIElement> UIElement::allForBundleID(std::string_view bundleIdentifier) {
    return applicationElements([&](const RunningApplication& application) {
        return application.bundleIdentifier && *application.bundleIdentifier == bundleIdentifier;
    });
}

UIElement UIElement::systemWideElement() {
    SystemWide& state = PlatformBinding::scoped<SystemWide>();
    // Held across the creation, so that two threads asking first at the same time still make one
    // element. The caller gets a copy, which shares its storage.
    std::lock_guard lock(state.lock);
    if (!state.element) state.element.emplace(PlatformBinding::platform().accessibility().createSystemWide());
    return *state.element;
}

// The reference points into the shared storage, so it lasts only as long as some handle keeps that
// storage. No lock is taken here.
const AXUIElementRef& UIElement::platformElement() const { return storage_->state.element; }

ProcessID UIElement::pid() const {
    ProcessID pid = 0;
    const AXErrorCode code = callLocked(*storage_, [&](Accessibility& platform, const AXUIElementRef& element) {
        return platform.getPid(element, pid);
    });
    if (code != AXErrorCode::success) throw AXError(code);
    return pid;
}

std::optional<Role> UIElement::role() const {
    const auto text = attribute<std::string>(Attribute::role);
    // Empty has two meanings: the element gave no role, or its text matches no member of Role.
    return text ? fromRawValue<Role>(*text) : std::nullopt;
}

std::optional<Subrole> UIElement::subrole() const {
    const auto text = attribute<std::string>(Attribute::subrole);
    return text ? fromRawValue<Subrole>(*text) : std::nullopt;
}

std::optional<std::vector<UIElement>> UIElement::windows() const { return arrayAttribute<UIElement>(Attribute::windows); }

std::optional<UIElement> UIElement::elementAtPosition(float x, float y) const {
    AXUIElementRef found;
    const AXErrorCode code = callLocked(*storage_, [&](Accessibility& platform, const AXUIElementRef& element) {
        return platform.copyElementAtPosition(element, x, y, found);
    });
    // Tested before the general failure, because noValue means nothing lies at the point. Unlike
    // in attribute reads, attributeUnsupported throws here.
    if (code == AXErrorCode::noValue) return std::nullopt;
    if (code != AXErrorCode::success) throw AXError(code);
    // Wrapped after callLocked has returned, as the constructor may make a platform call of its
    // own for the time-out.
    return UIElement(found);
}

bool UIElement::operator==(const UIElement& other) const {
    // Separate storages can denote the same element, so comparing the storage pointers would not
    // do. The platform elements are compared instead, with both storages locked meanwhile.
    return detail::withBothLocked(*storage_, *other.storage_, [&] {
        return storage_->state.element->isEqual(*other.storage_->state.element);
    });
}

bool UIElement::isProcessTrusted(bool withPrompt) { return checkIsProcessTrusted(withPrompt); }

}  // namespace vell::lorvick
