#include "Shared/Lorvick/UIElement.h"

#include "Shared/Lorvick/AXError.h"
#include "Shared/Lorvick/ElementStorage.h"
#include "Shared/Lorvick/LorvickPlatform.h"

namespace vell::lorvick {

std::vector<std::string> UIElement::actionsAsStrings() const {
    std::vector<std::string> names;
    AXErrorCode code;
    {
        std::lock_guard lock(storage_->lock);
        code = platformAccessibility().copyActionNames(storage_->state.element, names);
    }
    if (meansNoValue(code)) return {};
    if (code != AXErrorCode::success) throw AXError(code);
    return names;
}

std::vector<Action> UIElement::actions() const {
    std::vector<Action> actions;
    for (const std::string& name : actionsAsStrings()) {
        if (const auto action = fromRawValue<Action>(name)) actions.push_back(*action);
    }
    return actions;
}

std::optional<std::string> UIElement::actionDescription(std::string_view action) const {
    AXObject description;
    AXErrorCode code;
    {
        std::lock_guard lock(storage_->lock);
        code = platformAccessibility().copyActionDescription(storage_->state.element, action, description);
    }
    if (code == AXErrorCode::noValue || code == AXErrorCode::actionUnsupported) return std::nullopt;
    if (code != AXErrorCode::success) throw AXError(code);
    const auto* text = description.as<std::string>();
    if (!text) throw AXError(AXErrorCode::illegalArgument);
    return *text;
}

std::optional<std::string> UIElement::actionDescription(Action action) const { return actionDescription(rawValue(action)); }

void UIElement::performAction(std::string_view action) const {
    AXErrorCode code;
    {
        std::lock_guard lock(storage_->lock);
        code = platformAccessibility().performAction(storage_->state.element, action);
    }
    if (code != AXErrorCode::success) throw AXError(code);
}

void UIElement::performAction(Action action) const { performAction(rawValue(action)); }

}  // namespace vell::lorvick
