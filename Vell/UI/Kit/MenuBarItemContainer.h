#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/Subscription.h"
#include "Vell/Foundation/SpaceInfo.h"
#include "Vell/MenuBar/Appearance/MenuBarItemContainerDependencies.h"
#include "Vell/UI/Kit/MenuBarContainerTint.h"
#include "Vell/UI/Kit/MenuBarItemContainerLook.h"
#include "Vell/Vocabulary/MenuBarAverageColorInfo.h"

#include <QPainterPath>
#include <QWidget>

#include <optional>
#include <variant>
#include <vector>

class QPainter;

namespace vell {

class Host;

// Where a container's colour of the menu bar comes from: as the caller sampled it (perhaps none), or the
// menu-bar manager's average colour, followed as it changes.
class ColorInfoAccessor {
public:
    static ColorInfoAccessor manual(std::optional<MenuBarAverageColorInfo> info) { return ColorInfoAccessor(std::move(info)); }
    static ColorInfoAccessor automatic(const Observable<std::optional<MenuBarAverageColorInfo>>& averageColorInfo) {
        return ColorInfoAccessor(&averageColorInfo);
    }

    std::optional<MenuBarAverageColorInfo> colorInfo() const;
    // The colour to follow; null for a manual one.
    const Observable<std::optional<MenuBarAverageColorInfo>>* followed() const;

private:
    using Source = std::variant<std::optional<MenuBarAverageColorInfo>, const Observable<std::optional<MenuBarAverageColorInfo>>*>;
    explicit ColorInfoAccessor(Source source) : source_(std::move(source)) {}

    Source source_;
};

// A backdrop for images of menu-bar items made from the real menu bar's colours (MenuBarItemContainerLook.h):
// the content on the background colour, its text in the foreground colour, under the tint's overlay, which lets
// every click through to the content. The tint is the override, else the stored configuration's. Drawn again
// when the colour it follows, the configuration or the active Space changes; light or dark is the host's
// effective appearance when it draws. What it is made with must outlive it. Main thread only.
class MenuBarItemContainer : public QWidget {
public:
    using Dependencies = MenuBarItemContainerDependencies;

    // The container takes `content`.
    MenuBarItemContainer(Dependencies dependencies, ColorInfoAccessor accessor,
                         std::optional<MenuBarContainerTint> tintOverride, QWidget* content, QWidget* parent = nullptr);

    MenuBarContainerTint tint() const;
    // What it draws now.
    MenuBarItemContainerLook look() const;
    QWidget* content() const { return content_; }
    // The shape the background and the tint are drawn in, in the container's own coordinates, anti-aliased along
    // its edge; empty (as at first) for the whole rectangle. What lies outside stays clear.
    void setOutline(QPainterPath outline);
    // Fills the outline, or the whole rectangle without one.
    void fill(QPainter& painter, const QColor& color) const;
    QWidget* overlay() const { return overlay_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    const Dependencies dependencies_;
    const ColorInfoAccessor accessor_;
    const std::optional<MenuBarContainerTint> tintOverride_;
    QWidget* content_;
    QWidget* overlay_;
    QPainterPath outline_;
    std::vector<Subscription> observations_;
};

}  // namespace vell
