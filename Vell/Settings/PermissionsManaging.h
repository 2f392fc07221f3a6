#pragma once

#include <vector>

namespace vell {

class Permission;

// Where the permissions stand taken together.
enum class PermissionsState {
    missing,  // a required permission is not granted
    hasAll,  // every permission is granted
    hasRequired,  // every required permission is granted, an optional one is not
};

// The aggregate view of the permissions that the views and the application core act on.
class PermissionsManaging {
public:
    virtual ~PermissionsManaging() = default;

    virtual PermissionsState permissionsState() const = 0;
    // In display order.
    virtual std::vector<Permission*> allPermissions() = 0;
};

}  // namespace vell
