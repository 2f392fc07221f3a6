#pragma once

#include <exception>
#include <optional>
#include <string>

namespace vell {

// An error that tells the person, in localised texts, what went wrong and what may help. Mixed into an
// exception type beside std::exception; every text but the description is optional.
class LocalizedError {
public:
    virtual ~LocalizedError() = default;

    virtual std::optional<std::string> errorDescription() const = 0;
    virtual std::optional<std::string> failureReason() const { return std::nullopt; }
    virtual std::optional<std::string> helpAnchor() const { return std::nullopt; }
    virtual std::optional<std::string> recoverySuggestion() const { return std::nullopt; }
};

// Any error as the settings panes show it in an alert: a localised error's four texts, or else the error's own
// text as the description.
struct LocalizedErrorWrapper final : LocalizedError {
    explicit LocalizedErrorWrapper(const std::exception& error);

    std::optional<std::string> errorDescription() const override { return description; }
    std::optional<std::string> failureReason() const override { return reason; }
    std::optional<std::string> helpAnchor() const override { return anchor; }
    std::optional<std::string> recoverySuggestion() const override { return suggestion; }

    std::optional<std::string> description;
    std::optional<std::string> reason;
    std::optional<std::string> anchor;
    std::optional<std::string> suggestion;
};

}  // namespace vell
