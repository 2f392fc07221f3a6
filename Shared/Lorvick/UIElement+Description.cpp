/*
 * Builds a one-line text for an element, even one that no longer answers. AXErrors from reading
 * the role, title, bundle identifier or pid are caught and replaced by placeholder or empty text.
 * nameAndDetail picks the two leading parts according to the role, and description adds the
 * process and the punctuation.
 */
#include "Shared/Lorvick/UIElement.h"

#include "Platform/Accessibility/AXPlatformElement.h"
#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/Lorvick/AXError.h"

namespace vell::lorvick {

namespace {

struct NameAndDetail {
    std::string name;
    std::string detail;
};

// Empty when no running application is found for the pid, when it has no bundle identifier, or
// when the pid cannot be read.
std::string bundleIdentifierOf(const UIElement& application) {
    try {
        const auto running = PlatformBinding::platform().workspace().runningApplication(application.pid());
        return running ? running->bundleIdentifier.value_or("") : "";
    } catch (const AXError&) {
        return "";
    }
}

std::string titleOf(const UIElement& window) {
    try {
        return window.attribute<std::string>(Attribute::title).value_or("");
    } catch (const AXError&) {
        return "";
    }
}

// The role's raw text and what tells this element apart: a window's title, an application's bundle
// identifier, else the platform's own description.
NameAndDetail nameAndDetail(const UIElement& element) {
    // Taken before the role is read, because the error and no-role results need it as well.
    const std::string platformDescription = element.platformElement()->description();
    std::optional<std::string> roleText;
    try {
        roleText = element.attribute<std::string>(Attribute::role);
    } catch (const AXError& error) {
        return {error.code() == AXErrorCode::invalidUIElement ? "InvalidUIElement" : "UnknownUIElement", platformDescription};
    }
    // A missing role and a text outside Role both end as "UIElementNoRole", so an unfamiliar
    // role's text is not shown.
    const auto role = roleText ? fromRawValue<Role>(*roleText) : std::nullopt;
    if (!role) return {"UIElementNoRole", platformDescription};
    if (*role == Role::window) return {*roleText, titleOf(element)};
    if (*role == Role::application) return {*roleText, bundleIdentifierOf(element)};
    return {*roleText, platformDescription};
}

}  // namespace

std::string UIElement::description() const {
    const NameAndDetail parts = nameAndDetail(*this);
    std::string pidText;
    try {
        pidText = std::to_string(pid());
    } catch (const AXError&) {
        pidText = "??";
    }
    return "<" + parts.name + " \"" + parts.detail + "\" (pid=" + pidText + ")>";
}

}  // namespace vell::lorvick
