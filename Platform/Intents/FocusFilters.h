#pragma once

#include "Platform/Concurrency/Publisher.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace vell {

// An entity of the application as the system hands it back: the identifier and the title it was offered with.
struct FocusFilterEntity {
    std::string id;
    std::string name;

    bool operator==(const FocusFilterEntity&) const = default;
};

// The application's Focus filter as a Focus holds it: the entity the person picked for its one parameter, if any.
struct FocusFilterValue {
    std::optional<FocusFilterEntity> profile;

    bool operator==(const FocusFilterValue&) const = default;
};

// The system could not give the filter's current value: no Focus that is on holds the application's filter.
class FocusFilterUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The Focus filter the application publishes, as the system's Focus settings run it.
class FocusFilters {
public:
    virtual ~FocusFilters() = default;

    // The application offers its filter from now on; the system performs it for this process only after that.
    virtual void registerFilter() = 0;
    // The system's requests to perform the filter, with the value it runs it with: when a Focus holding the
    // filter turns on, and with no profile when that Focus turns off. On the main run loop.
    virtual Publisher<FocusFilterValue> performRequests() = 0;
    // The value of the filter in the Focus that is on; throws FocusFilterUnavailable when none holds it.
    virtual FocusFilterValue current() = 0;
};

}  // namespace vell
