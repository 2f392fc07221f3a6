/*
 * Turns a menu action's name into a window command and carries it out, answering false when the
 * name is unknown or the window lacks the command's button.
 */
#include "Vell/Windowing/WindowResponder.h"

#include "Vell/Windowing/WindowCommands.h"

#include <optional>

namespace vell {

namespace {

std::optional<WindowCommand> commandOf(std::string_view action) {
    if (action == "performClose:") return WindowCommand::close;
    if (action == "performMiniaturize:") return WindowCommand::miniaturize;
    if (action == "performZoom:") return WindowCommand::zoom;
    return std::nullopt;
}

}  // namespace

bool WindowResponder::tryToPerform(std::string_view action, const MenuItem& /*sender*/) {
    const std::optional<WindowCommand> command = commandOf(action);
    // The lookup is tested first, as `*command` may be read only when it found one.
    if (!command || !hasButtonFor(window_, *command)) return false;
    performWindowCommand(window_, *command);
    return true;
}

}  // namespace vell
