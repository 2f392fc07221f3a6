/*
 * Keeps what processes ask of the workspace and tells observers when system-wide settings change.
 * Requests such as opened URLs and revealed files are appended to lists in arrival order. Setters
 * with stored state return early when nothing changes, and otherwise store the new value before
 * calling notify, so an observer that reads the world back finds it in effect. Path and name
 * lookups try installed applications before running processes, so an installed entry wins where
 * both match.
 */
#include "Simulator/Model/ItemArtwork.h"
#include "Simulator/Model/World.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace vell::sim {

namespace {

constexpr double kIconScale = 2;

}  // namespace

bool World::openURL(std::string url) {
    // Everything before the first colon is the scheme: "mailto:someone" gives "mailto", and a URL
    // without a colon is looked up whole. The view points into url, so the lookup has to finish
    // before url is moved below.
    const Process* taker = applicationRegisteringScheme(std::string_view(url).substr(0, url.find(':')));
    openedURLs_.push_back({std::move(url), taker ? std::optional(taker->bundleIdentifier) : std::nullopt});
    return true;
}

void World::postDistributedNotification(DistributedNotification notification) {
    // Told before it is stored, because the move below takes the notification's contents; an
    // observer that reads distributedNotifications() during the call doesn't find this one yet.
    notify(notifications::distributedNotification,
           {{"name", notification.name}, {"userInfo", notification.userInfo}, {"pid", notification.sender}});
    distributedNotifications_.push_back(std::move(notification));
}

void World::revealFiles(std::vector<std::string> paths) {
    revealedFiles_.insert(revealedFiles_.end(), std::make_move_iterator(paths.begin()),
                          std::make_move_iterator(paths.end()));
}

bool World::requestNotificationAuthorization(Pid pid) {
    notificationRequesters_.insert(pid);
    return true;
}

void World::addUserNotification(UserNotification notification) {
    // Erasing and appending, rather than overwriting in place, puts a replacement last, so
    // takeDeliveredNotification treats it as the latest. Both fields must match: two processes can
    // hold the same identifier side by side.
    std::erase_if(deliveredNotifications_, [&](const UserNotification& delivered) {
        return delivered.pid == notification.pid && delivered.identifier == notification.identifier;
    });
    deliveredNotifications_.push_back(std::move(notification));
}

void World::removeDeliveredNotifications(Pid pid, const std::vector<std::string>& identifiers) {
    std::erase_if(deliveredNotifications_, [&](const UserNotification& delivered) {
        return delivered.pid == pid && std::ranges::find(identifiers, delivered.identifier) != identifiers.end();
    });
}

std::optional<UserNotification> World::takeDeliveredNotification(std::string_view identifier) {
    // Identifiers can repeat across processes, so the search runs backwards to hit the newest.
    const auto latest = std::ranges::find(deliveredNotifications_.rbegin(), deliveredNotifications_.rend(), identifier,
                                          &UserNotification::identifier);
    if (latest == deliveredNotifications_.rend()) return std::nullopt;
    UserNotification taken = std::move(*latest);
    // A reverse iterator's base() is one past its element: for a match at index 1, latest.base()
    // is index 2, and stepping once first gives index 1, the one to erase.
    deliveredNotifications_.erase(std::next(latest).base());
    return taken;
}

void World::installApplication(InstalledApplication application) {
    if (application.path.empty()) application.path = "/Applications/" + application.name + ".app";
    std::erase_if(installedApplications_, [&](const InstalledApplication& installed) {
        return installed.bundleIdentifier == application.bundleIdentifier;
    });
    installedApplications_.push_back(std::move(application));
}

std::optional<std::string> World::applicationPath(std::string_view bundleIdentifier) const {
    for (const InstalledApplication& installed : installedApplications_) {
        if (installed.bundleIdentifier == bundleIdentifier) return installed.path;
    }
    const Process* running = processWithBundleIdentifier(bundleIdentifier);
    if (!running || running->bundlePath.empty()) return std::nullopt;
    return running->bundlePath;
}

std::optional<std::string> World::bundleNameAt(std::string_view path) const {
    // A process without a bundle has an empty bundlePath, which an empty path would otherwise
    // match.
    if (path.empty()) return std::nullopt;
    for (const InstalledApplication& installed : installedApplications_) {
        if (installed.path == path) return installed.name;
    }
    const auto running = std::find_if(processes_.begin(), processes_.end(),
                                      [&](const Process& process) { return process.bundlePath == path; });
    if (running == processes_.end()) return std::nullopt;
    return running->name;
}

std::optional<ItemImage> World::iconForFile(std::string_view path) const {
    const auto name = bundleNameAt(path);
    if (!name) return std::nullopt;
    return paintApplicationIcon(*name, kIconScale);
}

std::optional<bool> World::bundleFileExists(std::string_view path) const {
    namespace fs = std::filesystem;
    const fs::path wanted = fs::path(path).lexically_normal();
    for (const Process& process : processes_) {
        if (process.bundlePath.empty()) continue;
        // Worked out on the text alone, without the disk. Against the bundle /Applications/A.app,
        // /Applications/A.app/Contents gives "Contents", the bundle itself ".", and
        // /Applications/B.app "../B.app". The result is empty when one path is absolute and the
        // other relative.
        fs::path inside = wanted.lexically_relative(fs::path(process.bundlePath).lexically_normal());
        if (inside.empty() || *inside.begin() == "..") continue;
        if (!inside.has_filename()) inside = inside.parent_path();  // a folder named with a trailing separator
        if (inside == ".") return true;
        // A listed file, or a folder on the way to one.
        return std::any_of(process.bundleFiles.begin(), process.bundleFiles.end(), [&](const std::string& file) {
            const fs::path listed = fs::path(file).lexically_normal();
            // Compares whole path components, so "Contents" matches a listed "Contents/Info.plist"
            // but "Contents/Info" doesn't. The first running process whose bundle encloses the
            // path decides; later ones are not asked.
            return std::mismatch(inside.begin(), inside.end(), listed.begin(), listed.end()).first == inside.end();
        });
    }
    return std::nullopt;
}

void World::setPresentationOptions(std::uint64_t options) {
    if (options == presentationOptions_) return;
    presentationOptions_ = options;
    notify(notifications::presentationOptionsDidChange, {{"options", options}});
}

void World::raiseMemoryPressure(std::string_view level) {
    if (level != "warning" && level != "critical") {
        throw std::invalid_argument("no memory-pressure level \"" + std::string(level) + "\"; warning or critical");
    }
    // No level is stored, so raising the same one twice notifies twice.
    notify(notifications::memoryPressure, {{"level", level}});
}

void World::setAppearance(std::string_view appearance) {
    if (appearance != "light" && appearance != "dark") {
        throw std::invalid_argument("no appearance \"" + std::string(appearance) + "\"; light or dark");
    }
    const bool dark = appearance == "dark";
    if (dark == darkAppearance_) return;
    darkAppearance_ = dark;
    notify(notifications::appleInterfaceThemeChanged);
}

void World::setReduceMotion(bool reduceMotion) {
    if (reduceMotion == reduceMotion_) return;
    reduceMotion_ = reduceMotion;
    notifyAccessibilityDisplayOptions();
}

void World::setReduceTransparency(bool reduceTransparency) {
    if (reduceTransparency == reduceTransparency_) return;
    reduceTransparency_ = reduceTransparency;
    notifyAccessibilityDisplayOptions();
}

void World::notifyAccessibilityDisplayOptions() {
    // Carries both options whichever changed, so a listener needs no earlier notification to know
    // the full state.
    notify(notifications::accessibilityDisplayOptionsDidChange,
           {{"reduceMotion", reduceMotion_}, {"reduceTransparency", reduceTransparency_}});
}

std::string World::appearanceName() const {
    return darkAppearance_ ? "NSAppearanceNameDarkAqua" : "NSAppearanceNameAqua";
}

void World::sleepDisplays() {
    if (displaysAsleep_) return;
    displaysAsleep_ = true;
    notify(notifications::screensDidSleep);
}

void World::wakeDisplays() {
    if (!displaysAsleep_) return;
    displaysAsleep_ = false;
    notify(notifications::screensDidWake);
}

}  // namespace vell::sim
