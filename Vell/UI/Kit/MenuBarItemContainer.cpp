/*
 * Paints a background behind a content widget and a translucent tint above it, both worked out
 * afresh from look() at each paint. Changes in the observed values go through refresh, which
 * recolours the content's palette and schedules both layers for repainting. The background and the
 * overlay share fill, and with it the same outline.
 */
#include "Vell/UI/Kit/MenuBarItemContainer.h"

#include "Platform/AppKit/QtColor.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Host/Host.h"

#include <QPainter>
#include <QVBoxLayout>

namespace vell {

namespace {

// The tint's overlay over the content: drawn at its opacity, and never in a click's way.
class ContainerOverlay : public QWidget {
public:
    explicit ContainerOverlay(const MenuBarItemContainer& container, QWidget* parent)
        : QWidget(parent), container_(container) {
        setObjectName("containerOverlay");
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const MenuBarItemContainerLook look = container_.look();
        if (!look.overlay) return;
        QPainter painter(this);
        // The painter's opacity multiplies any alpha of the colour itself: 0.2 over an alpha of
        // 0.5 gives 0.1.
        painter.setOpacity(look.overlayOpacity);
        container_.fill(painter, qColorOf(*look.overlay));
    }

private:
    // The container is also the overlay's parent, so the reference stays valid while the overlay
    // is in use.
    const MenuBarItemContainer& container_;
};

}  // namespace

std::optional<MenuBarAverageColorInfo> ColorInfoAccessor::colorInfo() const {
    requireMainActor();
    // The variant holds a pointer, so get_if yields a pointer to a pointer. automatic makes it
    // from a reference, so it is not null.
    if (const auto* followed = std::get_if<const Observable<std::optional<MenuBarAverageColorInfo>>*>(&source_)) {
        return (*followed)->get();
    }
    return std::get<std::optional<MenuBarAverageColorInfo>>(source_);
}

const Observable<std::optional<MenuBarAverageColorInfo>>* ColorInfoAccessor::followed() const {
    requireMainActor();
    const auto* followed = std::get_if<const Observable<std::optional<MenuBarAverageColorInfo>>*>(&source_);
    return followed ? *followed : nullptr;
}

MenuBarItemContainer::MenuBarItemContainer(Dependencies dependencies, ColorInfoAccessor accessor,
                                           std::optional<MenuBarContainerTint> tintOverride, QWidget* content,
                                           QWidget* parent)
    : QWidget(parent), dependencies_(dependencies), accessor_(std::move(accessor)),
      tintOverride_(std::move(tintOverride)), content_(content), overlay_(new ContainerOverlay(*this, this)) {
    setObjectName("MenuBarItemContainer");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_);
    // Adding the content to the layout can place it above the overlay, which was created earlier,
    // so the overlay is raised again.
    overlay_->raise();
    observations_.push_back(dependencies_.configuration.observe([this](const auto&) { refresh(); }));
    observations_.push_back(dependencies_.activeSpace.observe([this](const auto&) { refresh(); }));
    // A manual colour cannot change, so there is nothing to observe.
    if (const auto* followed = accessor_.followed()) {
        observations_.push_back(followed->observe([this](const auto&) { refresh(); }));
    }
    // Gives the content its foreground before any observed value has changed.
    refresh();
}

MenuBarContainerTint MenuBarItemContainer::tint() const {
    // An override wins outright; configuration changes then still cause a repaint, but with the
    // same tint.
    if (tintOverride_) return *tintOverride_;
    return MenuBarContainerTint::configured(dependencies_.configuration.get(),
                                            systemAppearance(dependencies_.host.effectiveAppearanceName()));
}

MenuBarItemContainerLook MenuBarItemContainer::look() const {
    return MenuBarItemContainerLook::of(accessor_.colorInfo(), dependencies_.activeSpace.get().isFullscreen, tint(),
                                        systemAppearance(dependencies_.host.effectiveAppearanceName()));
}

// The content's texts and symbols take the foreground colour.
void MenuBarItemContainer::refresh() {
    const QColor foreground = qColorOf(look().foreground);
    // Starts from the content's own palette so that roles other than these three keep their
    // colours.
    QPalette palette = content_->palette();
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(role, foreground);
    }
    content_->setPalette(palette);
    update();
    overlay_->update();
}

void MenuBarItemContainer::setOutline(QPainterPath outline) {
    outline_ = std::move(outline);
    update();
    overlay_->update();
}

// Within an outline, its edges blended into what lies behind.
void MenuBarItemContainer::fill(QPainter& painter, const QColor& color) const {
    // Both callers' widgets cover the same rectangle from the same origin, so the container's
    // coordinates also suit a painter on the overlay.
    if (outline_.isEmpty()) {
        painter.fillRect(rect(), color);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(outline_, color);
}

void MenuBarItemContainer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    fill(painter, qColorOf(look().background));
}

void MenuBarItemContainer::resizeEvent(QResizeEvent* event) {
    // The overlay is not in the layout, so its size has to be kept equal to the container's by
    // hand.
    overlay_->setGeometry(rect());
    overlay_->raise();
    QWidget::resizeEvent(event);
}

}  // namespace vell
