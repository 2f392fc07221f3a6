/*
 * Makes the hover text of an item: the bare display name, or that name with a label for the
 * trigger placing it.
 */
#include "Vell/UI/Layout/LayoutBarItemTooltip.h"

#include "Vell/UI/Kit/LocalizedText.h"

namespace vell {

namespace {

// Blanks only: a line break in a trigger's name is kept.
std::string trimmedOfBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    // The last non-blank exists because a first one was found: "  Work " gives 2 and 5, so 4
    // characters are kept.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string placingTriggerLabel(const MenuBarItemTriggerSummary& trigger) {
    std::string label = trimmedOfBlanks(trigger.name);
    if (!label.empty()) return label;
    if (trigger.itemDisplayName.empty()) return trigger.conditionSummary;
    return trigger.itemDisplayName + ": " + trigger.conditionSummary;
}

}  // namespace

QString layoutBarItemTooltipText(const std::string& displayName, const std::optional<MenuBarItemTriggerSummary>& trigger) {
    if (!trigger) return QString::fromStdString(displayName);
    // Both values go into one arg call, so a "%2" inside the display name stays literal instead of
    // taking the trigger's label.
    return localizedText("%1 — placed by trigger “%2”")
        .arg(QString::fromStdString(displayName), QString::fromStdString(placingTriggerLabel(*trigger)));
}

}  // namespace vell
