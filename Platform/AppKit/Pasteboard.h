#pragma once

#include <optional>
#include <string>

namespace vell {

// The general pasteboard that every application shares: what the person copies and pastes. Main thread only.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // Empties it, as a writer does before putting anything on it.
    virtual void clearContents() = 0;
    // Puts `text` on it as a plain string.
    virtual void setString(const std::string& text) = 0;
    // The plain string it holds; none when it holds none.
    virtual std::optional<std::string> string() = 0;
};

}  // namespace vell
