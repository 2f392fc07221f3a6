#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Shared/WindowServer/UUID.h"
#include "Vell/Profiles/Profile.h"
#include "Vell/Profiles/ProfileDecoder.h"

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace vell {

class Hotkey;

// A profile's file that cannot be read.
class ProfileReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The profiles: named sets of settings and layouts, one of them active, each stored in its own file in the
// profiles folder, named by its UUID followed by ".json". This form is given its list; loading the manifest,
// writing profiles, their own hotkeys, and applying their settings and layouts come later, and with them what
// starts it. Lives on the main thread.
class ProfileManager {
public:
    // The folder defaults to "Vell/Profiles" in the application-support folder ($XDG_DATA_HOME); applying a
    // profile writes the application's standard settings.
    explicit ProfileManager(std::filesystem::path profilesDirectory = defaultProfilesDirectory(),
                            UserDefaults* defaults = nullptr);
    virtual ~ProfileManager() = default;
    ProfileManager(const ProfileManager&) = delete;
    ProfileManager& operator=(const ProfileManager&) = delete;

    static std::filesystem::path defaultProfilesDirectory();

    // In the manager's order.
    Observable<std::vector<ProfileMetadata>> profiles{{}};
    Observable<std::optional<UUID>> activeProfileID{std::nullopt};
    // The layout apply of a profile; running while it is set and not finished.
    TaskHandle<> layoutTask;
    bool isApplyingLayout() const { return layoutTask && !layoutTask.isFinished(); }
    // The profile each profile hotkey applies, by the hotkey's identity.
    std::map<const Hotkey*, UUID> hotkeyProfileMap;

    const std::filesystem::path& profilesDirectory() const { return profilesDirectory_; }
    // The file of the profile with `id`.
    std::filesystem::path profileFile(const UUID& id) const;
    const ProfileDecoder& decoder() const { return decoder_; }
    // The profile in its file, decoded with the decoder; ProfileReadError when the file cannot be read,
    // ProfileDecodingError when it does not decode.
    Profile loadProfile(const UUID& id) const;

    // Whether a profile chosen in a menu is applied: not while a profile's layout is being applied, and not the
    // active profile again.
    bool acceptsMenuChoice(const UUID& id) const;
    // Makes the profile with `id` active and applies it, with the profile active until now as the previous one,
    // leaving the item spacing alone.
    void switchToProfile(const UUID& id, const Profile& profile);

    // Applies the profile's settings, starts the apply of its layout and runs its hooks, given the profile
    // that was active before and whether to apply the item spacing too. This form logs "applyProfile entered:
    // name=" and the name, writes the profile's item hotkeys under "MenuBarItemHotkeys" (an empty dictionary when
    // it has none) and its custom item names under "MenuBarItemCustomNames", then tells itemHotkeysWrites, so
    // that the menu-bar manager loads the per-item hotkeys anew.
    virtual void applyProfile(const Profile& profile, std::optional<UUID> previousProfileID, bool applySpacing);
    // Each time a profile has written the per-item hotkeys, at once.
    Publisher<std::monostate> itemHotkeysWrites() const { return itemHotkeysWritten_.publisher(); }

    // Applies the active profile again from its file, the item spacing too unless `applySpacing` is false (the
    // display settings pass false after they changed the spacing themselves). Does nothing while no profile is
    // active.
    virtual void reapplyActiveProfile(bool applySpacing) {
        static_cast<void>(applySpacing);
    }

    // Writes one section's identifiers into the active profile's file; false, logged, when that cannot be done.
    // This form has no profile file to write.
    virtual bool updateActiveProfileSectionOrder(const std::string& sectionKey,
                                                 const std::vector<std::string>& identifiers);

private:
    const DiagLog log_{"ProfileManager"};
    UserDefaults& defaults_;
    PassthroughSubject<std::monostate> itemHotkeysWritten_;
    const std::filesystem::path profilesDirectory_;
    const ProfileDecoder decoder_{};
};

}  // namespace vell
