/*
 * Turns the window server's descriptions into `WindowInfo` records and answers questions about
 * them. Window IDs go through `Bridging::makeWindowIDArray` to the description call, and
 * `fromDescription` then checks each returned dictionary and drops those without the required
 * fields. `fromWindowID` is the same path for a single ID. The two display searches work on
 * records made earlier and do not fetch any themselves.
 */
#include "Shared/WindowServer/WindowInfo.h"

#include "Platform/Coding/Json.h"
#include "Platform/WindowServer/WindowDescriptionKeys.h"
#include "Platform/Coding/ExactInteger.h"
#include "Shared/WindowServer/HashCombine.h"
#include "Shared/WindowServer/PropertyListEntries.h"

#include <algorithm>
#include <utility>

namespace vell {

namespace {

// The pointer refers into `dictionary`, so it must not be used once that is changed or destroyed.
const PropertyList* entry(const PropertyList& dictionary, std::string_view key) {
    const auto found = dictionary.find(key);
    return found == dictionary.end() ? nullptr : &*found;
}

template <std::integral T>
std::optional<T> integerEntry(const PropertyList& dictionary, std::string_view key) {
    const PropertyList* value = entry(dictionary, key);
    // A missing key and a value that `exactInteger` turns down both read as none.
    return value ? exactInteger<T>(*value) : std::nullopt;
}

std::optional<double> numberEntry(const PropertyList& dictionary, std::string_view key) {
    const PropertyList* value = entry(dictionary, key);
    // Integers pass as well as fractions, so 24 reads as 24.0. Reading a double from a text value
    // would throw, hence the check.
    if (!value || !value->is_number()) return std::nullopt;
    return value->get<double>();
}

// A rectangle in the dictionary form of window descriptions: "X", "Y", "Width" and "Height", all numbers.
std::optional<Rect> rectEntry(const PropertyList& dictionary, std::string_view key) {
    const PropertyList* value = entry(dictionary, key);
    if (!value || !value->is_object()) return std::nullopt;
    const auto x = numberEntry(*value, kRectX);
    const auto y = numberEntry(*value, kRectY);
    const auto width = numberEntry(*value, kRectWidth);
    const auto height = numberEntry(*value, kRectHeight);
    // One missing or non-numeric part rejects the whole rectangle instead of standing in as zero.
    if (!x || !y || !width || !height) return std::nullopt;
    return makeRect(*x, *y, *width, *height);
}

constexpr std::string_view kWindowServerOwner = "Window Server";
constexpr std::string_view kMenuBarTitle = "Menubar";
constexpr std::string_view kDockBundleIdentifier = "com.apple.dock";
constexpr std::string_view kWallpaperTitlePrefix = "Wallpaper";

// List order decides when several windows qualify, and the loop stops at the first.
std::optional<WindowInfo> firstWhere(std::span<const WindowInfo> windows,
                                     const std::function<bool(const WindowInfo&)>& qualifies) {
    const auto found = std::find_if(windows.begin(), windows.end(), qualifies);
    if (found == windows.end()) return std::nullopt;
    return *found;
}

}  // namespace

const DiagLog& WindowInfo::logger() {
    // Built on first use, and the language makes that initialization safe across threads.
    static const DiagLog log("WindowInfo");
    return log;
}

// ID, owner, bounds and layer are required, and without any of them there is no record. Name and
// owner name may be absent or of the wrong kind and then stay empty optionals.
std::optional<WindowInfo> WindowInfo::fromDescription(const PropertyList& description) {
    if (!description.is_object()) return std::nullopt;
    const auto windowID = integerEntry<WindowID>(description, kCGWindowNumber);
    const auto ownerPID = integerEntry<ProcessID>(description, kCGWindowOwnerPID);
    const auto bounds = rectEntry(description, kCGWindowBounds);
    const auto layer = integerEntry<std::int64_t>(description, kCGWindowLayer);
    if (!windowID || !ownerPID || !bounds || !layer) return std::nullopt;
    // A missing or non-boolean flag counts as off screen and does not reject the record.
    const PropertyList* onScreen = entry(description, kCGWindowIsOnscreen);
    return WindowInfo{
        .windowID = *windowID,
        .ownerPID = *ownerPID,
        .bounds = *bounds,
        .layer = *layer,
        .title = textEntry(description, kCGWindowName),
        .ownerName = textEntry(description, kCGWindowOwnerName),
        .isOnScreen = onScreen && onScreen->is_boolean() && onScreen->get<bool>(),
    };
}

// Results follow the order of the returned descriptions, with unusable ones left out. The list can
// therefore be shorter than `windowIDs`, so match records by their `windowID` and not by position.
std::vector<WindowInfo> WindowInfo::createWindows(const Bridging& bridging, std::span<const WindowID> windowIDs,
                                                  const DiagLog& log) {
    const std::string requested = std::to_string(windowIDs.size());
    const auto array = Bridging::makeWindowIDArray(windowIDs);
    if (!array) {
        log.warning("createWindows: createCGWindowArray returned nil for " + requested + " window IDs");
        return {};
    }
    const PropertyList descriptions = bridging.windowServer().windowListCreateDescriptionFromArray(*array);
    // A single entry that is not a dictionary rejects the whole answer. An empty list passes and
    // leads to an empty result with only the debug message below.
    if (!isDictionaryList(descriptions)) {
        log.warning("createWindows: CGWindowListCreateDescriptionFromArray returned nil for " + requested +
                    " window IDs");
        return {};
    }
    std::vector<WindowInfo> windows;
    for (const PropertyList& description : descriptions) {
        if (auto window = fromDescription(description)) windows.push_back(std::move(*window));
    }
    // Windows closed since they were listed have no description; the count says how many went missing.
    if (windows.size() != windowIDs.size()) {
        // For five IDs, four descriptions and three usable records this logs "5 IDs -> 4
        // descriptions -> 3 WindowInfo objects". A gap at the first arrow lies with the window
        // server's answer, one at the second with `fromDescription`.
        log.debug("createWindows: " + requested + " IDs -> " + std::to_string(descriptions.size()) +
                  " descriptions -> " + std::to_string(windows.size()) + " WindowInfo objects (some may have failed init)");
    }
    return windows;
}

std::optional<WindowInfo> WindowInfo::fromWindowID(const Bridging& bridging, WindowID windowID, const DiagLog& log) {
    // The span covers the local parameter, which lives until this call returns. An empty result
    // needs no message here, as `createWindows` has already logged it.
    auto windows = createWindows(bridging, std::span(&windowID, 1), log);
    if (windows.empty()) return std::nullopt;
    return std::move(windows.front());
}

// Accepts a window for its level or, failing that, for its owner.
bool WindowInfo::isMenuBarLevel() const {
    // The layer is a 64-bit number. Casting it unchecked to a narrower level type could wrap an
    // out-of-range layer onto one of the levels below.
    if (std::in_range<WindowLevel>(layer)) {
        const auto level = static_cast<WindowLevel>(layer);
        const WindowLevel popUpMenu = windowLevelForKey(WindowLevelKey::popUpMenu);
        // The level just under pop-up menus counts too, so four levels qualify in all.
        const WindowLevel menuBarLevels[] = {popUpMenu, popUpMenu - 1, windowLevelForKey(WindowLevelKey::status),
                                             windowLevelForKey(WindowLevelKey::mainMenu)};
        if (std::find(std::begin(menuBarLevels), std::end(menuBarLevels), level) != std::end(menuBarLevels)) return true;
    }
    // Windows owned by the window server count whatever their layer, including layers outside the
    // level range.
    return ownerName == "Window Server";
}

std::optional<WindowInfo> WindowInfo::menuBarWindow(WindowServer& windowServer, std::span<const WindowInfo> windows,
                                                    DisplayID display) {
    // Read before the search so that the window server is asked once and not for each window.
    const Rect displayBounds = windowServer.displayBounds(display);
    return firstWhere(windows, [&](const WindowInfo& window) {
        // Owner, visibility, level, title and position must all agree. The position test ties the
        // result to `display`, since with several displays more than one menu bar may pass the
        // others.
        return window.ownerName == kWindowServerOwner && window.isOnScreen &&
               window.layer == windowLevelForKey(WindowLevelKey::mainMenu) && window.title == kMenuBarTitle &&
               displayBounds.contains(window.bounds);
    });
}

std::optional<WindowInfo> WindowInfo::wallpaperWindow(WindowServer& windowServer, Workspace& workspace,
                                                      std::span<const WindowInfo> windows, DisplayID display) {
    const Rect displayBounds = windowServer.displayBounds(display);
    return firstWhere(windows, [&](const WindowInfo& window) {
        // Looked up for each window until one matches, so the cost grows with the length of the
        // list.
        const auto owner = workspace.runningApplication(window.ownerPID);
        if (!owner || owner->bundleIdentifier != kDockBundleIdentifier) return false;
        // The title must be known to exist before it is read. Only its beginning is compared, so
        // any text may follow the prefix.
        return window.title && window.title->starts_with(kWallpaperTitlePrefix) && displayBounds.contains(window.bounds);
    });
}

}  // namespace vell

// Equal windows must hash alike. Leaving a field out only adds collisions, but mixing in one that
// equality ignores would break lookups in unordered containers.
std::size_t std::hash<vell::WindowInfo>::operator()(const vell::WindowInfo& window) const noexcept {
    std::size_t seed = 0;
    vell::hashCombine(seed, window.windowID);
    vell::hashCombine(seed, window.ownerPID);
    vell::hashCombine(seed, window.bounds.origin.x);
    vell::hashCombine(seed, window.bounds.origin.y);
    vell::hashCombine(seed, window.bounds.size.width);
    vell::hashCombine(seed, window.bounds.size.height);
    vell::hashCombine(seed, window.layer);
    // Hashing the optional itself covers an absent title without a separate branch.
    vell::hashCombine(seed, window.title);
    vell::hashCombine(seed, window.ownerName);
    vell::hashCombine(seed, window.isOnScreen);
    return seed;
}
