#pragma once

#include "Vell/Diagnostics/TextPattern.h"

#include <string>
#include <string_view>
#include <vector>

namespace vell {

// Removes personal data from diagnostic text before the user saves or shares it: the user's own names and home
// folder, then any user's home path, e-mail addresses, IP and hardware addresses, coordinates, and key-value
// pairs whose key names a network, device, Focus mode, trigger, condition, script or location.
class DiagnosticRedactor {
public:
    // A user-specific text and what replaces it.
    struct Term {
        std::string value;
        std::string placeholder;

        bool operator==(const Term&) const = default;
    };

    static constexpr const char* kHomePlaceholder = "~";
    static constexpr const char* kUserPlaceholder = "<user>";

    // From the user's account (short) name, full name and home folder path, as the system gives them.
    DiagnosticRedactor(std::string_view userName, std::string_view fullName, std::string_view homeDirectory);

    // The raw terms: the home folder, the account name, the trimmed full name and each of its words.
    static std::vector<Term> defaultTerms(std::string_view userName, std::string_view fullName,
                                          std::string_view homeDirectory);

    // Without blank values and duplicates, longest value first (in user-perceived characters), equally long
    // ones by code point; so a full name goes before the words in it.
    static std::vector<Term> normalizeTerms(std::vector<Term> terms);

    const std::vector<Term>& terms() const { return terms_; }

    std::string redact(const std::string& text) const;

private:
    struct Replacement {
        TextPattern pattern;
        std::string placeholder;
    };

    static Replacement termReplacement(const Term& term);
    static const std::vector<Replacement>& patternReplacements();

    std::vector<Term> terms_;
    std::vector<Replacement> termReplacements_;
};

}  // namespace vell
