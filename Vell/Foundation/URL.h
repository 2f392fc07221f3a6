#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vell {

// An absolute URL: a scheme, a colon and the rest, in URL characters only.
class URL {
public:
    // None for text that is not a URL: no scheme, or a character a URL cannot hold (white space, control
    // characters, a stray "%"), as a bare file path or "not a url".
    static std::optional<URL> parse(std::string_view text);

    const std::string& absoluteString() const { return text_; }
    // In lower case.
    std::string scheme() const;

    // The URL with one more path component (in URL characters); any query or fragment stays at the end.
    URL appendingPathComponent(std::string_view component) const;

    bool operator==(const URL&) const = default;

private:
    explicit URL(std::string text) : text_(std::move(text)) {}

    std::string text_;
};

}  // namespace vell
