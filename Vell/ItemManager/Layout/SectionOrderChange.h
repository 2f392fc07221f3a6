#pragma once

#include "Vell/ItemManager/Layout/SectionOrder.h"

#include <string>

namespace vell {

// "key=…" parts for the union of both orders' keys, sorted, joined by ", ".
std::string describeSectionOrderChange(const SectionOrder& previous, const SectionOrder& current);

}  // namespace vell
