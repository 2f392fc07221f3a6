#include "Vell/Automation/SystemStateMonitor.h"

#include <filesystem>

namespace vell {

bool SystemStateMonitor::hasExternalDisplay(Screens& screens) {
    for (const Screen& screen : screens.screens()) {
        // A screen without a display number tells nothing of its display.
        if (screen.displayID != 0 && !screens.isBuiltInDisplay(screen.displayID)) return true;
    }
    return false;
}

std::unordered_set<MountedVolume> SystemStateMonitor::listMountedVolumes(Volumes& volumes) {
    const auto mountPoints = volumes.mountPoints();
    if (!mountPoints) return {};
    std::unordered_set<MountedVolume> listed;
    for (const std::string& mountPoint : *mountPoints) {
        const auto values = volumes.resourceValues(mountPoint);
        if (!values) continue;
        const bool isNetwork = values->isLocal == false;
        const bool isRemovable = values->isRemovable == true || values->isEjectable == true;
        const bool isNotInternal = values->isInternal == false;
        if (!isNetwork && !isRemovable && !isNotInternal) continue;
        listed.insert(MountedVolume{
            .name = values->name.value_or(std::filesystem::path(mountPoint).filename().string()),
            .uuid = values->uuid.value_or(""),
            .isRemovable = isRemovable,
            .isNetwork = isNetwork,
        });
    }
    return listed;
}

}  // namespace vell
