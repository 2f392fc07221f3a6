/*
 * Posts become jobs on the delivery executor that feed one shared subject, which each observer
 * sees through a filter on the name.
 */
#include "Platform/Notifications/NotificationCenter.h"

#include "Platform/Concurrency/Filter.h"

namespace vell {

NotificationCenter::NotificationCenter(Executor& delivery) : delivery_(delivery) {}

void NotificationCenter::post(std::string name, PlistDictionary userInfo) {
    // The job holds the subject weakly and does not touch the centre, which may be gone by then.
    delivery_.post([posted = std::weak_ptr(posted_), notification = Notification{std::move(name), std::move(userInfo)}] {
        if (const auto subject = posted.lock()) subject->send(notification);
    });
}

Publisher<Notification> NotificationCenter::notifications(std::string name) const {
    return posted_->publisher() |
           filter([name = std::move(name)](const Notification& notification) { return notification.name == name; });
}

}  // namespace vell
