#pragma once

#include "Platform/Concurrency/Subscription.h"

#include <QWidget>

#include <functional>
#include <vector>

class QPushButton;

namespace vell {

class Permission;
class PermissionsManaging;

// The permissions step: a row for each permission (its symbol, name, what it is used for, and Grant, which runs
// the permission's request), then Continue and, when there is a quit action, Quit. A row shows the permission
// as granted as soon as its polling notices. Object names: "permissionRow<n>", "permissionTitle<n>",
// "permissionGrantButton<n>" (n from 0, in display order), "permissionsContinueButton", "permissionsQuitButton".
class VellPermissionsView : public QWidget {
public:
    VellPermissionsView(PermissionsManaging& permissions, std::function<void()> onContinue,
                        std::function<void()> onQuit = {}, QWidget* parent = nullptr);

private:
    QWidget* makeRow(Permission& permission, int index);

    std::vector<Subscription> grantObservations_;
};

}  // namespace vell
