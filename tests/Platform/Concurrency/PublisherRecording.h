#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Publisher.h"

#include <vector>

namespace vell::test {

// Subscribes to a publisher and keeps what it delivers, and when (relative to the moment of subscribing),
// for as long as the recording lives. Read it on the thread the values are delivered on.
template <class T>
class PublisherRecording {
    const ContinuousInstant origin_ = ContinuousClock::now();

public:
    explicit PublisherRecording(const Publisher<T>& publisher)
        : subscription(publisher.sink([this](const T& value) {
              values.push_back(value);
              instants.push_back(ContinuousClock::now() - origin_);
          })) {}

    std::vector<T> values;
    std::vector<Duration> instants;
    Subscription subscription;  // last: a publisher with a current value delivers into the members above at once
};

}  // namespace vell::test
