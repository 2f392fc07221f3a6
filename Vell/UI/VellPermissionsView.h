#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Vell/UI/PermissionsStepModel.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;

namespace vell {

class AppPermissions;
class Permission;

// The permissions step over a clear window: a header that grows in and fades in when first shown, a card per
// permission side by side and equally tall (its symbol, title, details, and either the green granted label or a
// Grant Permission button), then Quit when there is a quit action and the continue button sharing the row. The
// cards and the continue button follow the permissions as their polling notices. The continue button's action runs
// on the next turn of the main loop, as it takes the step away.
// Object names: "permissionsHeading", "permissionsSubtitle", "permissionsPrivacyNote", "permissionRow<n>",
// "permissionTitle<n>", "permissionDetail<n>", "permissionGrantButton<n>", "permissionGrantedLabel<n>" (n from 0,
// in display order), "permissionsContinueButton", "permissionsQuitButton".
class VellPermissionsView : public QWidget {
public:
    VellPermissionsView(AppPermissions& permissions, std::function<void()> onContinue,
                        std::function<void()> onQuit = {}, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeCard(Permission& permission, int index);
    QLayout* makeButtonRow(std::function<void()> onContinue, std::function<void()> onQuit);
    void showContinueButton();

    PermissionsStepModel model_;
    QWidget* background_ = nullptr;
    QWidget* header_ = nullptr;
    QPushButton* continueButton_ = nullptr;
    bool appeared_ = false;
    std::vector<Subscription> observations_;
};

}  // namespace vell
