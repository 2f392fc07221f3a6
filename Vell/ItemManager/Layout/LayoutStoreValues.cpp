/*
 * Converts between property-list values and the typed forms in which the layout is kept: string
 * arrays, string dictionaries, and dictionaries of either. One template reads dictionaries and one
 * writes them, each taking the conversion for a single member, so a nested form is made by passing
 * the one-level function as that conversion. Reading can answer none; writing has no failing path.
 */
#include "Vell/ItemManager/Layout/LayoutStoreValues.h"

#include "Platform/Defaults/PlistValueConversion.h"

namespace vell::LayoutStoreValues {

namespace {

// Every member of a stored dictionary read by `readMember`, or none when one of them does not read.
template <class Member, class ReadMember>
std::optional<std::map<std::string, Member>> dictionaryOf(const PlistValue& value, ReadMember readMember) {
    const auto* dictionary = value.getIf<PlistDictionary>();
    if (!dictionary) return std::nullopt;
    std::map<std::string, Member> members;
    for (const auto& [key, stored] : *dictionary) {
        auto member = readMember(stored);
        // Gives up members already read: if "a" converts and "b" does not, the answer is none, not
        // a map holding just "a".
        if (!member) return std::nullopt;
        members.emplace(key, std::move(*member));
    }
    return members;
}

template <class Member, class WriteMember>
PlistValue dictionaryValue(const std::map<std::string, Member>& members, WriteMember writeMember) {
    PlistDictionary dictionary;
    for (const auto& [key, member] : members) dictionary.emplace(key, writeMember(member));
    return dictionary;
}

// Keeps the order of iteration: sorted for a set, as it stands for a vector, whose order is the
// saved order of a section.
PlistValue arrayValue(const auto& strings) {
    PlistArray array;
    for (const std::string& string : strings) array.emplace_back(string);
    return array;
}

}  // namespace

// An empty array reads as an empty vector, which callers can tell from none; order and duplicates
// are kept.
std::optional<std::vector<std::string>> stringArray(const PlistValue& value) {
    const auto* array = value.getIf<PlistArray>();
    if (!array) return std::nullopt;
    std::vector<std::string> strings;
    for (const PlistValue& element : *array) {
        auto string = asString(element);
        if (!string) return std::nullopt;
        strings.push_back(std::move(*string));
    }
    return strings;
}

std::optional<std::map<std::string, std::string>> stringDictionary(const PlistValue& value) {
    return dictionaryOf<std::string>(value, asString);
}

std::optional<PendingReturnDestinations> dictionaryOfStringDictionaries(const PlistValue& value) {
    // A string that fails two levels down makes its inner dictionary none, and that makes the
    // outer one none.
    return dictionaryOf<TextDictionary>(value, stringDictionary);
}

std::optional<SectionOrder> dictionaryOfStringArrays(const PlistValue& value) {
    return dictionaryOf<std::vector<std::string>>(value, stringArray);
}

PlistValue stringArrayValue(const std::set<std::string>& strings) { return arrayValue(strings); }

PlistValue stringDictionaryValue(const std::map<std::string, std::string>& strings) {
    return dictionaryValue(strings, [](const std::string& string) { return PlistValue(string); });
}

PlistValue dictionaryOfStringDictionariesValue(const PendingReturnDestinations& dictionaries) {
    return dictionaryValue(dictionaries, stringDictionaryValue);
}

PlistValue dictionaryOfStringArraysValue(const SectionOrder& arrays) {
    return dictionaryValue(arrays, [](const std::vector<std::string>& strings) { return arrayValue(strings); });
}

}  // namespace vell::LayoutStoreValues
