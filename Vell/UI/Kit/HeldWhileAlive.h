#pragma once

#include "Platform/Concurrency/Subscription.h"

#include <QObject>

#include <memory>
#include <utility>

namespace vell {

// Keeps `subscription` for as long as `owner` lives: a widget's following of a value ends with the widget.
inline void holdWhileAlive(QObject& owner, Subscription subscription) {
    auto held = std::make_shared<Subscription>(std::move(subscription));
    QObject::connect(&owner, &QObject::destroyed, [held]() mutable { held.reset(); });
}

}  // namespace vell
