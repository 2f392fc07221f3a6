#include "Vell/Diagnostics/DiagnosticRedactor.h"

#include "Vell/Diagnostics/UnicodeText.h"

#include <algorithm>

namespace vell {

DiagnosticRedactor::DiagnosticRedactor(std::string_view userName, std::string_view fullName,
                                       std::string_view homeDirectory)
    : terms_(normalizeTerms(defaultTerms(userName, fullName, homeDirectory))) {
    for (const auto& term : terms_) termReplacements_.push_back(termReplacement(term));
}

std::vector<DiagnosticRedactor::Term> DiagnosticRedactor::defaultTerms(std::string_view userName,
                                                                        std::string_view fullName,
                                                                        std::string_view homeDirectory) {
    std::vector<Term> terms{{std::string(homeDirectory), kHomePlaceholder}, {std::string(userName), kUserPlaceholder}};
    if (auto trimmed = trimmingWhiteSpace(fullName); !trimmed.empty()) terms.push_back({std::move(trimmed), kUserPlaceholder});
    for (auto& word : whiteSpaceSeparatedWords(fullName)) terms.push_back({std::move(word), kUserPlaceholder});
    return terms;
}

std::vector<DiagnosticRedactor::Term> DiagnosticRedactor::normalizeTerms(std::vector<Term> terms) {
    std::vector<Term> kept;
    for (auto& term : terms) {
        const bool blank = trimmingWhiteSpace(term.value).empty();
        if (!blank && std::find(kept.begin(), kept.end(), term) == kept.end()) kept.push_back(std::move(term));
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Term& a, const Term& b) {
        const auto lengthA = characterCount(a.value);
        const auto lengthB = characterCount(b.value);
        if (lengthA != lengthB) return lengthA > lengthB;
        return a.value < b.value;  // UTF-8 byte order is code point order
    });
    return kept;
}

std::string DiagnosticRedactor::redact(const std::string& text) const {
    std::string redacted = text;
    for (const auto& replacement : termReplacements_) {
        redacted = replacement.pattern.replaceAll(redacted, replacement.placeholder);
    }
    for (const auto& replacement : patternReplacements()) {
        redacted = replacement.pattern.replaceAll(redacted, replacement.placeholder);
    }
    return redacted;
}

}  // namespace vell
