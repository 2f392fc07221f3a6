#pragma once

#include <optional>
#include <string>

namespace vell {

// The profiles: named sets of settings and layouts, one of them active. This form holds no profiles yet, so
// none is ever active. Lives on the main thread.
class ProfileManager {
public:
    ProfileManager() = default;
    virtual ~ProfileManager() = default;
    ProfileManager(const ProfileManager&) = delete;
    ProfileManager& operator=(const ProfileManager&) = delete;

    const std::optional<std::string>& activeProfileID() const { return activeProfileID_; }

    // Applies the active profile again from its file, the item spacing too unless `applySpacing` is false (the
    // display settings pass false after they changed the spacing themselves). Does nothing while no profile is
    // active.
    virtual void reapplyActiveProfile(bool applySpacing) {
        static_cast<void>(applySpacing);
    }

private:
    std::optional<std::string> activeProfileID_;
};

}  // namespace vell
