#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace vell {

// Why a service message did not decode, in the coder's terms: what kind of fault, where in the message (the keys
// leading to it, outermost first) and a sentence for the log.
class MessageDecodingError : public std::runtime_error {
public:
    enum class Kind {
        typeMismatch,   // a value of another type, or a container with other than one case key
        keyNotFound,    // a required key is missing
        dataCorrupted,  // the value is of the right type but cannot stand for the field
    };

    MessageDecodingError(Kind kind, std::vector<std::string> codingPath, std::string debugDescription);

    Kind kind() const noexcept { return kind_; }
    const std::vector<std::string>& codingPath() const noexcept { return codingPath_; }
    const std::string& debugDescription() const noexcept { return debugDescription_; }

private:
    Kind kind_;
    std::vector<std::string> codingPath_;
    std::string debugDescription_;
};

}  // namespace vell
