#pragma once

#include "Vell/Settings/PermissionsManaging.h"

#include <string>
#include <string_view>
#include <vector>

namespace vell {

class AppPermissions;
class Permission;

// What the permissions step shows and does, apart from drawing it: its texts, its cards in order, each card's
// status, the continue button by where the permissions stand, and a card's grant. Main thread only.
class PermissionsStepModel {
public:
    struct Texts {
        std::string title;
        std::string subtitle;  // names the application
        std::string privacyNote;
    };
    struct ContinueButton {
        std::string label;
        bool enabled = false;
    };

    // Both outlive the model.
    PermissionsStepModel(AppPermissions& permissions, std::string_view appDisplayName);

    AppPermissions& permissions() const { return permissions_; }
    const Texts& texts() const { return texts_; }
    // Accessibility, then Screen Recording.
    std::vector<Permission*> cards() const;
    ContinueButton continueButton() const { return continueButton(permissionsState()); }
    PermissionsState permissionsState() const;

    static ContinueButton continueButton(PermissionsState state);
    // The text of a card's status: the granted label, or its grant button's title.
    static std::string statusText(bool granted);
    // Polls again, lets the system prompt, then opens the permission's page of System Settings, whose failure
    // changes nothing here.
    static void grant(Permission& permission);

private:
    AppPermissions& permissions_;
    const Texts texts_;
};

}  // namespace vell
