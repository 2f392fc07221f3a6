#pragma once

#include "Platform/AppKit/Alert.h"
#include "Platform/AppKit/SymbolImage.h"
#include "Platform/Concurrency/Subscription.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/ImageCache/CapturedImage.h"
#include "Vell/ItemManager/Clicks/AXIdentityCatalog.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/UI/Layout/LayoutBarArrangedWidget.h"

#include <QImage>
#include <QString>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace vell {

class CustomTooltipController;
class LayoutBarItemSource;

// The arranged view of one menu-bar item in a layout bar: the item's captured picture, or a placeholder box with
// its application's icon or a generic symbol, sized from the picture or the item's bounds; usable as a drop
// position only when the item can be moved on the displays; dimmed while it is dragged, controlled by a trigger
// or immovable; marked by a bolt, which it names to accessibility, while a trigger controls it and by a warning
// while its owner does not respond. Its tooltip names the item and the trigger placing it; a click activates the
// item, a drag starts the editor's drag of the view once its move gate lets it: an item that cannot be moved or
// whose owner does not respond is refused with an alert, and a generic Control Center slot of unknown owner is
// first named through the accessibility interface, whose confident answer makes an alias of it that carries its
// owner. Pictures that arrive while a drag holds its bar are dropped, not queued. What it is made with must outlive
// it. Main thread only.
class LayoutBarItemView final : public LayoutBarArrangedWidget {
public:
    LayoutBarItemView(const LayoutBarItemSource& source, MenuBarItem item, QWidget* parent = nullptr);
    ~LayoutBarItemView() override;

    const MenuBarItem& item() const { return item_; }
    // The item a drop moves: the alias the move gate made, else the item.
    Kind kind() const override { return Kind{aliasedItem_ ? *aliasedItem_ : item_}; }
    const std::optional<MenuBarItem>& aliasedItem() const { return aliasedItem_; }

    // Whether a view made for `shown` can stand for `item`: where the item sits and whether it is on screen
    // aside, everything a view shows of it agrees.
    static bool showsSameItem(const MenuBarItem& shown, const MenuBarItem& item);
    // The picture's size in points (its pixels over its scale) as it is; without one, the bounds with the width
    // kept within 14 to 240 points and the height at least 18.
    static QSize frameSize(const MenuBarItem& item, const std::optional<CapturedImage>& image = std::nullopt);
    // Equal pictures: both none, or at the same scale the same image or one of the same pixels.
    static bool samePicture(const std::optional<CapturedImage>& a, const std::optional<CapturedImage>& b);
    // A movable generic Control Center slot whose source process is not known.
    static bool isUnidentifiedControlCenterSlot(const MenuBarItem& item);

    const std::optional<CapturedImage>& cachedImage() const { return cachedImage_; }
    bool usesPlaceholder() const;
    // The owner's icon once adopted, else the generic symbol in the secondary text's value for the view's appearance.
    const QImage& placeholderImage() const;
    bool placeholderResolvedFromApp() const { return placeholderResolvedFromApp_; }
    bool isControlledByTrigger() const;
    // The bolt drawn at the lower-left corner of an item a trigger controls, and the description accessibility
    // reads for it, which the view carries while the bolt shows.
    static SymbolImage triggerBadge();
    // 0.45 dragged or controlled by a trigger, else 1 when movable and 0.67 when not.
    double opacity() const;
    QString tooltipText() const;
    CustomTooltipController& tooltipController();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // A primary click inside the view with no drag since the press activates the item; the first drag event
    // after the press starts the drag.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // What the correlation of an unidentified slot found: the alias, and the identity it chose.
    struct AXAlias {
        std::optional<MenuBarItem> alias;
        std::optional<AXIdentityCatalog::AXItemIdentity> identity;
    };

    // The move gate (LayoutBarItemView+MoveGate.cpp): whether the drag may start.
    bool runMoveGate();
    AXAlias resolveAXAlias() const;
    std::optional<std::string> logMoveRefusal(const std::optional<AXIdentityCatalog::AXItemIdentity>& axIdentity) const;
    Alert makeNotMovableAlert(const std::optional<std::string>& axName) const;
    Alert makeUnresponsiveAlert() const;

    void followTriggers();
    void applyCapturedImage(const std::optional<CapturedImage>& image);
    void setCachedImage(std::optional<CapturedImage> image);
    void applyAppIconPreference(bool useAppIcon);
    void relayOutContainerUnanimated();
    void cancelTooltip();
    bool adoptAppIcon();
    void drawPlaceholder(QPainter& painter, double alpha);
    void drawBadges(QPainter& painter);
    QPixmap dragContents();

    const LayoutBarItemSource& source_;
    const MenuBarItem item_;
    std::optional<MenuBarItem> aliasedItem_;
    const DiagLog log_{"LayoutBarItemView"};
    bool didBeginDraggingForCurrentClick_ = false;
    std::unique_ptr<CustomTooltipController> tooltipController_;
    QImage appIcon_;
    bool placeholderResolvedFromApp_ = false;
    std::optional<CapturedImage> cachedImage_;
    // The cached image as Qt draws it.
    QImage cachedPicture_;
    // None until the first picture from the cache is applied.
    std::optional<std::optional<CapturedImage>> lastAppliedImage_;
    std::optional<bool> lastAppIconPreference_;
    Subscription imageObservation_;
    Subscription appIconObservation_;
    Subscription triggerObservation_;
};

}  // namespace vell
