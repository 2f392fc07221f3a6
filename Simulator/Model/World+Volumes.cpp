/*
 * Keeps the list of mounted volumes and notifies of mounts, unmounts and renames by path. Mount
 * points are kept unique by a check before each addition or rename, and a refused call throws
 * before the list changes.
 */
#include "Simulator/Model/World.h"

#include <algorithm>
#include <stdexcept>

namespace vell::sim {

namespace {

// Throws instead of returning end, so callers can use the iterator at once. Names are not checked
// for uniqueness; the earliest mounted match wins.
std::vector<Volume>::iterator volumeNamed(std::vector<Volume>& volumes, std::string_view name) {
    const auto found = std::ranges::find_if(volumes, [&](const Volume& volume) { return volume.name == name; });
    if (found == volumes.end()) throw std::invalid_argument("no volume named \"" + std::string(name) + "\" is mounted");
    return found;
}

}  // namespace

const Volume* World::volumeMountedAt(std::string_view mountPoint) const {
    const auto found = std::ranges::find(volumes_, mountPoint, &Volume::mountPoint);
    return found == volumes_.end() ? nullptr : &*found;
}

void World::mountVolume(Volume volume) {
    if (volumeMountedAt(volume.mountPoint)) throw std::invalid_argument("a volume is mounted at " + volume.mountPoint);
    // Copied because the volume is moved into the list before the notification needs its path.
    const std::string mountPoint = volume.mountPoint;
    volumes_.push_back(std::move(volume));
    notify(notifications::didMount, {{"path", mountPoint}});
}

void World::unmountVolume(std::string_view name) {
    const auto volume = volumeNamed(volumes_, name);
    // Must be a copy: erasing the volume would leave a reference dangling.
    const std::string mountPoint = volume->mountPoint;
    volumes_.erase(volume);
    notify(notifications::didUnmount, {{"path", mountPoint}});
}

void World::renameVolume(std::string_view name, std::string newName) {
    const auto volume = volumeNamed(volumes_, name);
    // A rename also moves the mount point under /Volumes, whatever it was before, and that new
    // path must be free.
    const std::string mountPoint = "/Volumes/" + newName;
    if (volumeMountedAt(mountPoint)) throw std::invalid_argument("a volume is mounted at " + mountPoint);
    volume->name = std::move(newName);
    volume->mountPoint = mountPoint;
    notify(notifications::didRenameVolume, {{"path", mountPoint}});
}

}  // namespace vell::sim
