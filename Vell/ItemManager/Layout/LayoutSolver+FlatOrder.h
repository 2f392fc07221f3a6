#pragma once

#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace vell::LayoutSolver {

// The control items as tag identifiers: the application's own icon when it is live, the hidden divider, and the
// always-hidden divider when that section has one.
struct ControlIdentifiers {
    std::optional<std::string> visible;
    std::string hidden;
    std::optional<std::string> alwaysHidden;
};

// A flat order lists the whole bar: the visible section, the hidden divider, the hidden section, the always-hidden
// divider (when there is one) and the always-hidden section, each section left to right. Positions in it, by the
// first occurrence of each divider:

// Where the section begins: after the application's icon when it leads the order, after the section's divider,
// or at the end when the divider is missing.
std::size_t sectionStart(const std::vector<std::string>& flatOrder, MenuBarSectionName section,
                         const ControlIdentifiers& controls);
// Where the section ends (exclusive): at the next divider, else at the end.
std::size_t sectionEnd(const std::vector<std::string>& flatOrder, MenuBarSectionName section,
                       const ControlIdentifiers& controls);
// The identifiers from the section's start to its end.
std::unordered_set<std::string> sectionMembers(const std::vector<std::string>& flatOrder, MenuBarSectionName section,
                                               const ControlIdentifiers& controls);
// Where a new item of the section goes: the visible section's left end, the hidden section's left end when an
// always-hidden section follows it (else the end), the always-hidden section's right end.
std::size_t defaultInsertionIndex(const std::vector<std::string>& flatOrder, MenuBarSectionName section,
                                  const ControlIdentifiers& controls);

}  // namespace vell::LayoutSolver
