/*
 * Reads and writes the two system defaults that space menu-bar items, comparing both with 16 plus
 * an offset before it writes anything.
 */
#include "Vell/MenuBar/MenuBarItemSpacingManager.h"

#include <system_error>

namespace vell {

MenuBarItemSpacingManager::MenuBarItemSpacingManager(UserDefaults& systemDefaults, Workspace& workspace,
                                                     std::vector<std::filesystem::path> launchAgentDirectories)
    : systemDefaults_(systemDefaults), workspace_(workspace), launchAgentDirectories_(std::move(launchAgentDirectories)) {}

bool MenuBarItemSpacingManager::isSpacingApplied(int offset) const {
    // An offset of -6 asks for 10, so both keys must read 10. With no keys stored both read as 16,
    // which matches an offset of 0 alone.
    const std::int64_t spacing = kDefaultSpacing + offset;
    return systemDefaults_.integerValue(kSpacingKey).value_or(kDefaultSpacing) == spacing &&
           systemDefaults_.integerValue(kSelectionPaddingKey).value_or(kDefaultSpacing) == spacing;
}

Task<SpacingApplyResult> MenuBarItemSpacingManager::applyOffset() {
    // One key that differs is enough to write both, which keeps spacing and padding equal.
    if (!isSpacingApplied(offset)) {
        const std::int64_t spacing = kDefaultSpacing + offset;
        try {
            systemDefaults_.set(kSpacingKey, spacing);
            systemDefaults_.set(kSelectionPaddingKey, spacing);
        } catch (const std::system_error& error) {
            throw MenuBarItemSpacingError(MenuBarItemSpacingError::ProcessRun{error.code()}, "defaults",
                                          {"-currentHost", "write", "-globalDomain"});
        }
    }
    co_return SpacingApplyResult{};
}

}  // namespace vell
