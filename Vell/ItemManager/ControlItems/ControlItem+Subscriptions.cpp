/*
 * Keeps a control item in step with its state, the application's drag flag and the settings. The
 * subscriptions fall into two sets: one lasts as long as the control item, the other belongs to
 * the current status item and is replaced at each rebuild. Setting up the first set also sets up
 * the second, which makes the status item if there is none yet.
 */
#include "Vell/ItemManager/ControlItems/ControlItem.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/ReceiveOn.h"
#include "Platform/Concurrency/RemoveDuplicates.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/StatusBar/StatusItem.h"
#include "Vell/Foundation/ApplicationActions.h"
#include "Vell/Settings/AdvancedSettings.h"
#include "Vell/Settings/GeneralSettings.h"

namespace vell {

namespace {

// Values land on the main loop in a later turn, as the system delivers them on the main queue.
template <class T>
Publisher<T> onMain(const Publisher<T>& values) {
    return values | receiveOn(RunLoop::main());
}

}  // namespace

void ControlItem::configureCancellables() {
    requireMainActor();
    SubscriptionSet subscriptions;
    // Duplicates are dropped before the hop, so setting the same state twice in a row brings one
    // update.
    subscriptions.add(onMain(state.publisher() | removeDuplicates()) | sink([this](HidingState) { updateStatusItem(); }));
    subscriptions.add(onMain(dependencies_.application.draggingMenuBarItem().publisher() | removeDuplicates()) |
                      sink([this](bool) { updateStatusItem(); }));
    GeneralSettings& general = dependencies_.general;
    if (identifier_ == Identifier::visible) {
        subscriptions.add(onMain(general.showZelIcon.observable().publisher()) | sink([this](bool show) {
                              // The item stays switched on even when its icon is turned off; in
                              // that case it is collapsed rather than taken out.
                              setStatusItemVisible(true);
                              if (show) {
                                  updateStatusItem();
                              } else {
                                  collapse();
                              }
                          }));
        subscriptions.add(onMain(general.zelIcon.observable().publisher()) |
                          sink([this](const ControlItemImageSet&) { updateStatusItem(); }));
        subscriptions.add(onMain(general.customZelIconIsTemplate.observable().publisher()) |
                          sink([this](bool) { updateStatusItem(); }));
    } else {
        subscriptions.add(onMain(dependencies_.advanced.sectionDividerStyle.observable().publisher()) |
                          sink([this](SectionDividerStyle) { updateStatusItem(); }));
    }
    configureGeometryCancellables(subscriptions);
    cancellables_ = std::move(subscriptions);
    configureStatusItemCancellables();
}

void ControlItem::configureStatusItemCancellables() {
    requireMainActor();
    // Makes the item before anything subscribes: its constructor stores the real visibility in
    // isStatusItemVisible_, and the window number below needs an item.
    storage();
    SubscriptionSet subscriptions;
    subscriptions.add(onMain(isStatusItemVisible_.publisher()) | sink([this](bool visible) { updateSectionHotkey(visible); }));
    window.set(storage().statusItem().windowNumber());
    if (identifier_ == Identifier::alwaysHidden) {
        AdvancedSettings& advanced = dependencies_.advanced;
        // The setting is applied again after a visibility change too, not just when the setting
        // itself changes.
        subscriptions.add(onMain(isStatusItemVisible_.publisher() | removeDuplicates()) |
                          sink([this, &advanced](bool) { applyAlwaysHiddenSectionSetting(advanced); }));
        subscriptions.add(onMain(advanced.enableAlwaysHiddenSection.observable().publisher()) |
                          sink([this, &advanced](bool) { applyAlwaysHiddenSectionSetting(advanced); }));
    }
    configureOcclusionCancellables(subscriptions);
    statusItemCancellables_ = std::move(subscriptions);
}

}  // namespace vell
