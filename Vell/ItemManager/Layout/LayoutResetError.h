#pragma once

#include <exception>
#include <string>

namespace vell {

// Why a layout reset did not run to its end; what the layout pane shows the person.
class LayoutResetError : public std::exception {
public:
    enum class Kind { missingAppState, missingControlItems, alreadyInProgress };

    explicit LayoutResetError(Kind kind) : kind_(kind) {}

    Kind kind() const { return kind_; }
    const char* what() const noexcept override;
    std::string errorDescription() const { return what(); }
    // The same advice for every kind, naming the application.
    std::string recoverySuggestion() const;

    bool operator==(const LayoutResetError& other) const { return kind_ == other.kind_; }

private:
    Kind kind_;
};

}  // namespace vell
