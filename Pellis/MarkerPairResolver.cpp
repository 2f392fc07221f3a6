/*
 * Decides from titles, widths and running applications which process a menu-bar window belongs to.
 * markers() picks the windows whose titles can stand for an application, and resolve() pairs them
 * with icons by exact width, giving up on a width that is not unique on both sides. The marker's
 * owner is tried first and a lookup by its title second, both through the same eligibility check.
 * The title tests beside them look at nothing but their arguments.
 */
#include "Pellis/MarkerPairResolver.h"

#include "Pellis/TitleText.h"

#include <algorithm>

namespace vell::Pellis::MarkerPairResolver {

namespace {

constexpr std::string_view kSlotPrefix = "Item-";
constexpr std::size_t kLeastSharedComponents = 2;

bool hasEmptyComponent(const std::vector<std::string_view>& components) {
    return std::any_of(components.begin(), components.end(), [](std::string_view part) { return part.empty(); });
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool hasDottedTitle(const std::optional<std::string>& title) { return title && title->find('.') != std::string::npos; }

// An application an icon may be given to: neither Control Center nor the own application.
std::optional<ProcessID> eligibleProcess(Workspace& workspace, std::optional<ProcessID> pid,
                                         std::string_view ownBundleIdentifier,
                                         std::string_view controlCenterBundleIdentifier) {
    if (!pid) return std::nullopt;
    const auto application = workspace.runningApplication(*pid);
    if (!application || !application->bundleIdentifier) return std::nullopt;
    const auto& bundleIdentifier = *application->bundleIdentifier;
    if (bundleIdentifier == controlCenterBundleIdentifier || bundleIdentifier == ownBundleIdentifier) return std::nullopt;
    return pid;
}

}  // namespace

bool isControlCenterSlot(const std::optional<std::string>& bundleIdentifier, const std::optional<std::string>& title,
                         std::string_view controlCenterBundleIdentifier) {
    if (!bundleIdentifier || *bundleIdentifier != controlCenterBundleIdentifier || !title) return false;
    const std::string_view text = *title;
    // The bare prefix has to be turned away here, since all_of is true for an empty range: "Item-"
    // fails, "Item-0" passes and "Item-0a" fails at its last character.
    if (!text.starts_with(kSlotPrefix) || text.size() == kSlotPrefix.size()) return false;
    return std::all_of(text.begin() + kSlotPrefix.size(), text.end(), isDigit);
}

bool titleNamesBundle(const std::optional<std::string>& title, std::string_view bundleIdentifier) {
    if (!title || title->empty()) return false;
    // The component views point into these two strings, so both must stay named locals until the
    // comparison is done.
    const std::string titleText = lowercased(*title);
    const std::string bundleText = lowercased(bundleIdentifier);
    const auto titleParts = dotComponents(titleText);
    const auto bundleParts = dotComponents(bundleText);
    if (bundleParts.size() < 2 || hasEmptyComponent(titleParts) || hasEmptyComponent(bundleParts)) return false;
    if (titleParts.size() == 1) return titleParts.front() == bundleParts.back();
    // A title such as "acme.notes" names nothing, even when the identifier ends in the same two
    // parts.
    if (titleParts.size() == 2) return false;
    // For "com.acme.notes.helper" against "com.acme.notes" the walk stops after 3 shared parts at
    // the identifier's end, which is a match. For "com.acme.notesagent" it stops after 2, and
    // "notesagent" begins with "notes", also a match; "com.acme.mail" stops at the same place and
    // fails.
    const auto [titleEnd, bundleEnd] =
        std::mismatch(titleParts.begin(), titleParts.end(), bundleParts.begin(), bundleParts.end());
    const auto shared = static_cast<std::size_t>(titleEnd - titleParts.begin());
    if (shared < kLeastSharedComponents) return false;
    // Must come before the prefix test, which would otherwise dereference an end iterator.
    if (titleEnd == titleParts.end() || bundleEnd == bundleParts.end()) return true;
    return titleEnd->starts_with(*bundleEnd) || bundleEnd->starts_with(*titleEnd);
}

std::optional<ProcessID> processWithBundleIdentifier(Workspace& workspace, std::string_view bundleIdentifier) {
    for (const auto& application : workspace.runningApplications()) {
        if (application.bundleIdentifier == bundleIdentifier) return application.processIdentifier;
    }
    return std::nullopt;
}

std::vector<Marker> markers(std::span<const WindowRecord> records, std::string_view controlItemPrefix,
                            std::string_view ownBundleIdentifier) {
    std::vector<Marker> found;
    for (const auto& record : records) {
        // The dot test comes first because it also proves that the title is present for the two
        // dereferences after it.
        if (!hasDottedTitle(record.title) || record.title->starts_with(controlItemPrefix) ||
            *record.title == ownBundleIdentifier) {
            continue;
        }
        found.push_back({record.windowID, record.size, *record.title, record.owningPID});
    }
    return found;
}

std::vector<Resolution> resolve(std::span<const UnresolvedIcon> icons, std::span<const Marker> markers,
                                std::string_view ownBundleIdentifier, std::string_view controlCenterBundleIdentifier,
                                Workspace& workspace) {
    std::vector<const UnresolvedIcon*> taken;
    for (const auto& icon : icons) {
        if (!hasDottedTitle(icon.title)) taken.push_back(&icon);
    }
    // Exact equality: a width that is not a number is unique to nothing.
    const auto iconsOfWidth = [&](double width) {
        return std::count_if(taken.begin(), taken.end(), [&](const UnresolvedIcon* other) { return other->size.width == width; });
    };
    std::vector<Resolution> resolutions;
    for (const UnresolvedIcon* icon : taken) {
        // With icon widths 24, 24 and 30, just the icon of width 30 goes on. Since the icons that
        // pass all differ in width, one marker cannot be given to two of them.
        if (iconsOfWidth(icon->size.width) != 1) continue;
        const Marker* partner = nullptr;
        int candidates = 0;
        for (const auto& marker : markers) {
            if (marker.windowID == icon->windowID || marker.size.width != icon->size.width) continue;
            partner = &marker;
            ++candidates;
        }
        if (candidates != 1) continue;
        auto pid = eligibleProcess(workspace, partner->owningPID, ownBundleIdentifier, controlCenterBundleIdentifier);
        if (!pid) {
            // Reached also when the owner is Control Center or the own application, so a marker
            // hosted there can still lead to the application its title names.
            pid = eligibleProcess(workspace, processWithBundleIdentifier(workspace, partner->title),
                                  ownBundleIdentifier, controlCenterBundleIdentifier);
        }
        if (pid) resolutions.push_back({icon->windowID, *pid, partner->windowID, partner->title});
    }
    return resolutions;
}

}  // namespace vell::Pellis::MarkerPairResolver
