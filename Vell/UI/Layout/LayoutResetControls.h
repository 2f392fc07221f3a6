#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/SubscriptionSet.h"
#include "Vell/Foundation/ObservedProperty.h"
#include "Vell/ItemManager/Layout/LayoutResetTarget.h"
#include "Vell/UI/Kit/ZelSection.h"
#include "Vell/UI/Layout/LayoutResetControlsModel.h"

#include <map>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace vell {

// What a host passes on to the reset controls, followed as it changes: whether the section dividers are missing
// and whether the always-hidden section is enabled. Both outlive the controls.
struct LayoutResetControlsInputs {
    const ObservedProperty<bool>& controlItemsMissing;
    const Observable<bool>& alwaysHiddenEnabled;
};

// The section that resets the menu-bar layout: "Reset menu bar layout" with what it does and the "Reset
// Layout…" button (a spinner in its place while a reset runs); while choosing, "Choose where to move the menu bar
// items:" with a button per target and "Cancel"; under them the status of the last reset, red when items were
// left behind or the reset failed. Every host builds it the same way. Main thread only.
class LayoutResetControls final : public ZelSection {
public:
    LayoutResetControls(LayoutResetControlsDependencies dependencies, LayoutResetControlsInputs inputs,
                        QWidget* parent = nullptr);

    LayoutResetControlsModel& model() const { return *model_; }

    QPushButton* resetButton() const { return resetButton_; }
    QProgressBar* spinner() const { return spinner_; }
    QWidget* targetChoice() const { return targetChoice_; }
    QPushButton* targetButton(LayoutResetTarget target) const { return targetButtons_.at(target); }
    QPushButton* cancelButton() const { return cancelButton_; }
    QLabel* statusLine() const { return statusLine_; }

private:
    QWidget* makeControlRow();
    QWidget* makeTargetChoice();
    void update();

    // Shared with a running reset, which writes its outcome here even after the section is gone.
    const std::shared_ptr<LayoutResetControlsModel> model_;
    QPushButton* resetButton_ = nullptr;
    QProgressBar* spinner_ = nullptr;
    QWidget* targetChoice_ = nullptr;
    std::map<LayoutResetTarget, QPushButton*> targetButtons_;
    QPushButton* cancelButton_ = nullptr;
    QLabel* statusLine_ = nullptr;
    SubscriptionSet subscriptions_;
};

}  // namespace vell
