/*
 * Lists, describes and performs an element's actions through platform calls on its storage. The
 * string versions do the work; the Action overloads convert the member to its raw text and forward
 * to them. When describing or performing, a failing code becomes an AXError, except the two that
 * mean there is no description.
 */
#include "Shared/Lorvick/UIElement.h"

#include "Shared/Lorvick/AXError.h"
#include "Shared/Lorvick/ElementCall.h"

namespace vell::lorvick {

using detail::callLocked;
using detail::namesOf;

std::vector<std::string> UIElement::actionsAsStrings() const {
    return namesOf(*storage_, [](Accessibility& platform, const AXUIElementRef& element, std::vector<std::string>& names) {
        return platform.copyActionNames(element, names);
    });
}

// Names with no Action member are dropped silently, so this can be shorter than actionsAsStrings;
// such actions stay reachable through the string overloads.
std::vector<Action> UIElement::actions() const {
    std::vector<Action> actions;
    for (const std::string& name : actionsAsStrings()) {
        if (const auto action = fromRawValue<Action>(name)) actions.push_back(*action);
    }
    return actions;
}

std::optional<std::string> UIElement::actionDescription(std::string_view action) const {
    AXObject description;
    const AXErrorCode code = callLocked(*storage_, [&](Accessibility& platform, const AXUIElementRef& element) {
        return platform.copyActionDescription(element, action, description);
    });
    // A missing description and an unsupported action both read as none.
    if (code == AXErrorCode::noValue || code == AXErrorCode::actionUnsupported) return std::nullopt;
    if (code != AXErrorCode::success) throw AXError(code);
    // A success code with a non-string answer still throws, as illegalArgument.
    const auto* text = description.as<std::string>();
    if (!text) throw AXError(AXErrorCode::illegalArgument);
    return *text;
}

std::optional<std::string> UIElement::actionDescription(Action action) const { return actionDescription(rawValue(action)); }

void UIElement::performAction(std::string_view action) const {
    const AXErrorCode code = callLocked(*storage_, [&](Accessibility& platform, const AXUIElementRef& element) {
        return platform.performAction(element, action);
    });
    if (code != AXErrorCode::success) throw AXError(code);
}

void UIElement::performAction(Action action) const { performAction(rawValue(action)); }

}  // namespace vell::lorvick
