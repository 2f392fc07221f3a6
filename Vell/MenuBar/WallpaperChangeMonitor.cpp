#include "Vell/MenuBar/WallpaperChangeMonitor.h"

#include "Platform/Files/UserFolders.h"

namespace vell {

std::filesystem::path WallpaperChangeMonitor::systemIndexPath() {
    return homeDirectory() / "Library/Application Support/com.apple.wallpaper/Store/Index.plist";
}

}  // namespace vell
