#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace vell {

// A compiled ICU regular expression (look-behind, Unicode classes and case folding) over UTF-8 text, or a plain
// text to find. Immutable; one instance may be used from several threads.
class TextPattern {
public:
    static TextPattern regex(std::string_view pattern);
    static TextPattern plainTextIgnoringCase(std::string_view text);

    // `text` with every match, left to right and not overlapping, replaced by `replacement` taken literally.
    // Throws std::runtime_error only when ICU runs out of memory.
    std::string replaceAll(const std::string& text, const std::string& replacement) const;

private:
    struct Compiled;
    explicit TextPattern(std::shared_ptr<const Compiled> compiled) : compiled_(std::move(compiled)) {}

    std::shared_ptr<const Compiled> compiled_;
};

// `text` with every regular-expression metacharacter escaped, to be matched as itself inside a pattern.
std::string escapedForPattern(std::string_view text);

}  // namespace vell
