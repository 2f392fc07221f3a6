#pragma once

#include "Platform/Concurrency/TaskHandle.h"
#include "Shared/Diagnostics/DiagLog.h"

#include <optional>
#include <string>
#include <vector>

namespace vell {

// The profiles: named sets of settings and layouts, one of them active. This form holds no profiles yet, so
// none is ever active. Lives on the main thread.
class ProfileManager {
public:
    explicit ProfileManager(DiagLog log = DiagLog("ProfileManager")) : log_(std::move(log)) {}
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

    // The running apply of a profile's layout, if any; the end of a settling period waits for it.
    TaskHandle<void> layoutTask;

    // Writes one section's identifiers into the active profile's file; false, logged, when that cannot be done.
    virtual bool updateActiveProfileSectionOrder(const std::string& sectionKey,
                                                 const std::vector<std::string>& identifiers) {
        static_cast<void>(sectionKey);
        static_cast<void>(identifiers);
        log_.error("updateActiveProfileSectionOrder failed: no active profile");
        return false;
    }

protected:
    std::optional<std::string> activeProfileID_;

private:
    const DiagLog log_;
};

}  // namespace vell
