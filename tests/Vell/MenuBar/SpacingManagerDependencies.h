#pragma once

#include "Vell/Items/MenuBarItemReader.h"
#include "Vell/MenuBar/Spacing/MenuBarItemSpacingManager.h"
#include "tests/Support/BuildTree.h"

namespace vell::test {

// A spacing manager's facilities for a test: the build's defaults tool and launchctl stand-in, no launch agents,
// and Vell's own bundle identifier.
inline MenuBarItemSpacingManager::Dependencies spacingManagerDependencies(UserDefaults& systemDefaults,
                                                                          Workspace& workspace,
                                                                          MenuBarItemReader& items) {
    return {.systemDefaults = systemDefaults,
            .workspace = workspace,
            .items = items,
            .defaultsTool = builtTool("defaults"),
            .launchctlTool = builtTool("launchctl"),
            .launchAgentDirectories = {},
            .ownBundleIdentifier = "com.dravik.Vell"};
}

}  // namespace vell::test
