#pragma once

#include "Platform/Concurrency/Task.h"
#include "Vell/Settings/ActiveProfileReapplication.h"

#include <string>
#include <vector>

namespace vell {

// The active profile as the item manager keeps its layout in step with it: whether one is active, applying it
// again, waiting for the apply, and writing a sorted section into it. The profile manager answers. Main thread
// only.
class ActiveProfileLayout : public ActiveProfileReapplication {
public:
    virtual bool hasActiveProfile() const = 0;
    // Ends once the apply under way, if any, has ended.
    virtual Task<void> layoutApplied() = 0;
    // Writes one section's identifiers into the active profile; false when it could not.
    virtual bool updateActiveProfileSectionOrder(const std::string& sectionKey,
                                                 const std::vector<std::string>& identifiers) = 0;

protected:
    ~ActiveProfileLayout() = default;
};

}  // namespace vell
