#pragma once

#include <cctype>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vell::lorvick {

// The raw texts of a text enumeration, made once from its member names in declaration order: "AX" and the
// name with its first letter in upper case, unless the member is one of the exceptions.
template <class E>
class RawTextTable {
public:
    RawTextTable(std::initializer_list<std::string_view> memberNames,
                 std::initializer_list<std::pair<E, std::string_view>> exceptions) {
        for (const std::string_view name : memberNames) {
            std::string text = "AX" + std::string(name);
            text[2] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[2])));
            texts_.push_back(std::move(text));
        }
        for (const auto& [member, text] : exceptions) texts_[static_cast<std::size_t>(member)] = std::string(text);
        for (std::size_t index = 0; index < texts_.size(); ++index) members_.emplace(texts_[index], static_cast<E>(index));
    }

    std::string_view rawText(E member) const { return texts_.at(static_cast<std::size_t>(member)); }

    std::optional<E> member(std::string_view rawText) const {
        const auto found = members_.find(rawText);
        if (found == members_.end()) return std::nullopt;
        return found->second;
    }

private:
    std::vector<std::string> texts_;
    std::unordered_map<std::string_view, E> members_;  // views into texts_, which never changes once made
};

}  // namespace vell::lorvick
