#pragma once

#include "Platform/Concurrency/Executor.h"
#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/Concurrency/Publisher.h"
#include "Platform/Defaults/PlistValue.h"

#include <memory>
#include <string>

namespace vell {

// One posted notification: its name and the user information it carries.
struct Notification {
    std::string name;
    PlistDictionary userInfo;

    bool operator==(const Notification&) const = default;
};

// The process's own notification centre: parts of one process tell each other of events by name, without
// knowing who listens. A post from any thread reaches the observers of its name as a job on the delivery
// executor (the main run loop), in the order posted. Observers attached after a post do not hear of it. Posts
// still on their way when the centre goes away are dropped.
class NotificationCenter {
public:
    explicit NotificationCenter(Executor& delivery);
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    void post(std::string name, PlistDictionary userInfo = {});

    // The notifications named `name`, on the delivery executor.
    Publisher<Notification> notifications(std::string name) const;

private:
    Executor& delivery_;
    const std::shared_ptr<PassthroughSubject<Notification>> posted_ =
        std::make_shared<PassthroughSubject<Notification>>();
};

}  // namespace vell
