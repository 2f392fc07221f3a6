#pragma once

namespace vell {

// Applying the active profile again, for those that change what it laid out: the profile manager answers. Main
// thread only.
class ActiveProfileReapplication {
public:
    // Applies the active profile again from its file; `afterSectionSort` when the person has just sorted a section.
    virtual void reapplyActiveProfile(bool afterSectionSort) = 0;

protected:
    ~ActiveProfileReapplication() = default;
};

}  // namespace vell
