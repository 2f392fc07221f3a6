#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vell {

// One "name=value" of a URL's query, percent-decoded; an item written without "=" has no value.
struct URLQueryItem {
    std::string name;
    std::optional<std::string> value;

    bool operator==(const URLQueryItem&) const = default;
};

// An absolute URL: a scheme, a colon and the rest, in URL characters only.
class URL {
public:
    // None for text that is not a URL: no scheme, or a character a URL cannot hold (white space, control
    // characters, a stray "%"), as a bare file path or "not a url".
    static std::optional<URL> parse(std::string_view text);
    // Text in URL characters that names no scheme, as a relative reference does ("done", "//host/path", "").
    static bool isRelativeReference(std::string_view text);

    const std::string& absoluteString() const { return text_; }
    // In lower case.
    std::string scheme() const;

    // The host as written, between "//" and the next "/", "?" or "#", without a user part or port; none for a
    // URL without "//" ("vell:settings").
    std::optional<std::string> host() const;
    // The query's items in order, split at "&"; none without a query. A name or value whose decoded bytes are
    // not UTF-8 is kept as written.
    std::optional<std::vector<URLQueryItem>> queryItems() const;

    // The URL with its query made of these items in order, every byte of a name or value percent-encoded but
    // the unreserved characters (letters, digits, "-", ".", "_", "~"); any fragment stays at the end.
    URL settingQueryItems(const std::vector<URLQueryItem>& items) const;

    // The URL with one more path component (in URL characters); any query or fragment stays at the end.
    URL appendingPathComponent(std::string_view component) const;

    bool operator==(const URL&) const = default;

private:
    explicit URL(std::string text) : text_(std::move(text)) {}

    std::string text_;
};

}  // namespace vell
