#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Platform/Defaults/PlistValue.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vell {

// One named connection to the System Configuration dynamic store (SCDynamicStoreCreate).
class DynamicStoreConnection {
public:
    virtual ~DynamicStoreConnection() = default;

    // The value under the key now (SCDynamicStoreCopyValue); none when the store holds none.
    virtual std::optional<PlistValue> copyValue(std::string_view key) = 0;
    // Watches the keys (SCDynamicStoreSetNotificationKeys, then the connection's run-loop source on the main run
    // loop): `changed` runs there with the changed keys after each change of one of them, for as long as the
    // subscription lives. None when the store refuses the keys or the source.
    virtual std::optional<Subscription> watchKeys(std::vector<std::string> keys,
                                                  std::function<void(const std::vector<std::string>&)> changed) = 0;
};

// The System Configuration dynamic store, where the system keeps its current configuration by key.
class DynamicStore {
public:
    virtual ~DynamicStore() = default;

    // A connection under the name; none when the system refuses one.
    virtual std::unique_ptr<DynamicStoreConnection> connect(std::string_view name) = 0;
};

}  // namespace vell
