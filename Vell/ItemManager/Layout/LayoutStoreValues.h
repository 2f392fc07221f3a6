#pragma once

#include "Platform/Defaults/PlistValue.h"
#include "Vell/ItemManager/Layout/PendingReturnDestinations.h"
#include "Vell/ItemManager/Layout/SectionOrder.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vell::LayoutStoreValues {

// The item manager's stored layout values in their typed forms. A read answers none unless the value is of the
// stored form throughout: one element of the wrong kind spoils the whole value, which is then ignored.
std::optional<std::vector<std::string>> stringArray(const PlistValue& value);
std::optional<std::map<std::string, std::string>> stringDictionary(const PlistValue& value);
std::optional<PendingReturnDestinations> dictionaryOfStringDictionaries(const PlistValue& value);
std::optional<SectionOrder> dictionaryOfStringArrays(const PlistValue& value);

PlistValue stringArrayValue(const std::set<std::string>& strings);
PlistValue stringDictionaryValue(const std::map<std::string, std::string>& strings);
PlistValue dictionaryOfStringDictionariesValue(const PendingReturnDestinations& dictionaries);
PlistValue dictionaryOfStringArraysValue(const SectionOrder& arrays);

}  // namespace vell::LayoutStoreValues
