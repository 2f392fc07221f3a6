#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/SubscriptionSet.h"
#include "Platform/Geometry/Geometry.h"
#include "Platform/Screens/Screen.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/ItemManager/ControlItemIdentifier.h"
#include "Vell/ItemManager/ControlItemImage.h"
#include "Vell/ItemManager/ControlItemOcclusion.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace vell {

class AdvancedSettings;
class AppState;
class GeneralSettings;
class Screens;
class StatusBar;
class StatusItem;
class StatusItemDefaults;
class NSImage;
struct ControlItemImageSet;

// One of the application's three section dividers and the system status item it owns. The status item is made
// on the first read of storage(), after the system's stored keys for it are seeded, and stands at the position
// the system keeps under its autosave name; removing it keeps that position. Main thread only.
class ControlItem {
public:
    using Identifier = ControlItemIdentifier;
    enum class HidingState { showSection, hideSection };

    // What a control item works with: the platform's facilities and the settings its looks follow.
    struct Dependencies {
        StatusBar& statusBar;
        StatusItemDefaults& statusItemDefaults;
        Screens& screens;
        GeneralSettings& general;
        AdvancedSettings& advanced;
    };

    // What was last put on the button: equal sources leave the button's image alone.
    struct ImageSource {
        std::optional<ControlItemImage> image;
        bool customZelIconIsTemplate = false;
        bool operator==(const ImageSource&) const = default;
    };

    // Owns the status item of one control item; the item leaves the bar, keeping its stored position, when the
    // storage ends undisposed.
    class StatusItemStorage {
    public:
        explicit StatusItemStorage(ControlItem& controlItem);
        ~StatusItemStorage();
        StatusItemStorage(const StatusItemStorage&) = delete;
        StatusItemStorage& operator=(const StatusItemStorage&) = delete;

        StatusItem& statusItem() const { return *statusItem_; }
        bool isDisposed() const { return isDisposed_; }
        void dispose() { isDisposed_ = true; }

        // Takes the item off the bar and puts its stored "Preferred Position" (or its absence) back as it was,
        // since the bar forgets it.
        void removeFromStatusBar();

    private:
        ControlItem& controlItem_;
        bool isDisposed_ = false;
        std::unique_ptr<StatusItem> statusItem_;
    };

    ControlItem(Identifier identifier, Dependencies dependencies);
    ~ControlItem();
    ControlItem(const ControlItem&) = delete;
    ControlItem& operator=(const ControlItem&) = delete;

    Identifier identifier() const { return identifier_; }
    std::string_view autosaveName() const { return rawValue(identifier_); }

    // Made, with the status item, on first use.
    StatusItemStorage& storage();

    void setAppState(std::weak_ptr<AppState> appState) { appState_ = std::move(appState); }

    // Written by the owning section; every change updates the status item.
    Observable<HidingState> state{HidingState::hideSection};

    // Extra dividers, while a hidden divider pushes on a very wide screen.
    const std::vector<std::unique_ptr<StatusItem>>& spacerItems() const { return spacerItems_; }

    // Shows the status item; with `enabled` it shows its icon, else it stays collapsed.
    void addToMenuBar(bool enabled);
    // The subscriptions that keep the status item following the state and the settings; once, at set-up.
    void configureCancellables();
    // Those tied to the current status item, made afresh for each.
    void configureStatusItemCancellables();

    // Applies the state and the settings to the status item and its button, touching only what changes.
    void updateStatusItem();
    void updateLength(bool occupiesSpace);
    // The spacers a pushing divider needs to clear the widest screen.
    std::size_t spacerItemCount() const;
    // A custom icon fitted into the icon box; the others as they are.
    static std::shared_ptr<const NSImage> fittedCustomImage(std::shared_ptr<const NSImage> image,
                                                            const ControlItemImageSet& imageSet);
    // The section's hotkey works only while its divider is in the bar.
    void updateSectionHotkey(bool isVisible);
    void applyAlwaysHiddenSectionSetting(const AdvancedSettings& advanced);
    void hideStatusItemKeepingPosition();

    // The window of the status item's button, and (settled for a moment) its frame in AppKit's global space,
    // its screen, and its frame while it lies on that screen. The frame and screen keep their last values
    // while there is no window.
    Observable<std::optional<WindowID>> window{std::nullopt};
    Observable<std::optional<Rect>> frame{std::nullopt};
    Observable<std::optional<Screen>> screen{std::nullopt};
    Observable<std::optional<Rect>> onScreenFrame{std::nullopt};
    // Whether the bar accepted the status item but does not draw it.
    Observable<bool> isOccluded{false};
    // Records a change of the screen configuration: readings wait for the bar to settle.
    void noteDisplayChange();
    // Takes one reading of the window's occlusion state and applies the evaluator's verdict.
    void checkOcclusion();

    // Replaces the status item; a given position is stored first, so that the new item takes it.
    void rebuildStatusItem(std::optional<double> preferredPosition);

    // The system's stored status-item keys of this application ("NSStatusItem <key> <autosave name>").
    std::optional<double> statusItemDefaultsValue(std::string_view key, std::string_view autosaveName) const;
    std::optional<bool> statusItemDefaultsFlag(std::string_view key, std::string_view autosaveName) const;
    void setStatusItemDefaultsValue(std::optional<double> value, std::string_view key, std::string_view autosaveName);
    // The first-use keys: a position for the visible (0) and hidden (1) items, "Visible" and "VisibleCC" true.
    // Present values stay.
    void seedStatusItemDefaults(Identifier identifier);
    // Puts the hidden divider back at the right end of the hidden section's place.
    void resetHiddenPreferredPosition();

private:
    // Every visibility change of the status item goes through here, so that what follows it hears of it.
    void setStatusItemVisible(bool visible);
    void collapse();
    void updateIcon(bool isTemplate);
    void updateDivider(bool isTemplate);
    void applyImageSource(const ImageSource& source, const std::shared_ptr<const NSImage>& picture);
    void updateSpacerItems(bool needed);
    void removeSpacerItems();
    std::unique_ptr<StatusItem> makeSpacerItem(std::size_t index);
    void setWindowWidth(double width);
    bool isPushing() const;
    void configureOcclusionCancellables(SubscriptionSet& subscriptions);
    void configureGeometryCancellables(SubscriptionSet& subscriptions);
    std::optional<Rect> currentWindowFrame();
    std::optional<Screen> currentScreen();

    const Identifier identifier_;
    const Dependencies dependencies_;
    std::unique_ptr<StatusItemStorage> storage_;
    std::vector<std::unique_ptr<StatusItem>> spacerItems_;
    std::optional<ImageSource> appliedImageSource_;
    std::weak_ptr<AppState> appState_;
    // The status item's visibility switch as this control item last set or found it.
    Observable<bool> isStatusItemVisible_{false};
    SubscriptionSet cancellables_;
    SubscriptionSet statusItemCancellables_;
    ControlItemOcclusion::Evaluator occlusionEvaluator_;
    std::optional<ContinuousInstant> lastDisplayChange_;
    const DiagLog diagLog_{"ControlItem"};
};

}  // namespace vell
