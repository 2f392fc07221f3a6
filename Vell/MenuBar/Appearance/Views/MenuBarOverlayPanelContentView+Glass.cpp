/*
 * Gives the drawing view its two kinds of glass, each driven by the configuration read afresh on
 * every update. Tint glass is a child of the drawing view, cut to the menu bar's shape. Background
 * glass lies under the drawing view, which needs a container that takes the view's place as the
 * panel's content. The drawing view itself survives both swaps, because the panel hands back the
 * old content without deleting it.
 */
#include "Vell/MenuBar/Appearance/Views/MenuBarOverlayPanelContentView.h"

#include "Platform/Graphics/GlassEffectView.h"
#include "Vell/MenuBar/Appearance/MenuBarOverlayDrawing.h"
#include "Vell/MenuBar/Appearance/Views/MenuBarOverlayPanel.h"

#include <QResizeEvent>

#include <cmath>

namespace vell {

namespace {

GlassEffectView::Style glassStyleOf(MenuBarGlassStyle style) {
    return style == MenuBarGlassStyle::clear ? GlassEffectView::Style::clear : GlassEffectView::Style::regular;
}

// What stands as an overlay panel's content while its background is glass: the glass over the menu bar, not the
// shadow band below it, and the drawing view over the whole, above the glass.
class BackgroundGlassContainer : public QWidget {
public:
    BackgroundGlassContainer() : glass_(new GlassEffectView(this)) {}

    GlassEffectView& glass() const { return *glass_; }
    // There is no layout here, so the view is sized by hand. It must be shown again because Qt
    // hides a widget when its parent changes.
    void hold(QWidget& view) {
        view.setParent(this);
        view.setGeometry(rect());
        view.raise();
        view.show();
        view_ = &view;
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // The height never goes below 0, even if the container is shorter than the band. With a
        // band of 5, a container 29 high gets glass 24 high.
        glass_->setGeometry(0, 0, width(), std::max(0, height() - static_cast<int>(MenuBarOverlayDrawing::kShadowBandHeight)));
        if (view_) view_->setGeometry(rect());
    }

private:
    GlassEffectView* glass_;
    // Null until hold(), as a resize may come before it.
    QWidget* view_ = nullptr;
};

}  // namespace

GlassEffectView& MenuBarOverlayPanelContentView::tintGlass() {
    if (!tintGlassView_) {
        tintGlassView_ = new GlassEffectView(this);
        tintGlassView_->hide();
    }
    return *tintGlassView_;
}

void MenuBarOverlayPanelContentView::updateTintGlass() {
    GlassEffectView& glass = tintGlass();
    const MenuBarAppearancePartialConfiguration mode = drawingConfiguration();
    // Without a shape path there is nothing to cut the glass to, so it is treated like a tint of
    // another kind.
    if (mode.tintKind != MenuBarTintKind::glass || !shapePath_) {
        if (isTintGlassInstalled_) {
            glass.hide();
            glass.setBorderShown(false);
        }
        return;
    }
    if (!isTintGlassInstalled_) {
        isTintGlassInstalled_ = true;
        glass.setGeometry(rect());
        glass.raise();
    }
    // The winding rule is changed on a copy; the border below takes the shape path as it stands.
    NSBezierPath mask = *shapePath_;
    mask.setWindingRule(WindingRule::evenOdd);
    glass.setMask(mask);
    glass.setContentMask(mask);
    glass.setStyle(glassStyleOf(mode.tintGlassStyle));
    // NaN, infinite, zero and negative widths all mean no border.
    const bool bordered = mode.borderOnMenuBar && std::isfinite(mode.borderWidth) && mode.borderWidth > 0;
    // A line centred on the path has half its width on each side, so the width is doubled to keep
    // all of it inside. A border of 2 is passed as 4. The cap at the view's height applies before
    // doubling.
    if (bordered) glass.setBorder(GlassEffectView::Border{*shapePath_, mode.borderColor, 2 * std::min(mode.borderWidth, static_cast<double>(height()))});
    glass.setBorderShown(bordered);
    if (glass.isHidden()) glass.show();
}

void MenuBarOverlayPanelContentView::updateBackgroundGlass() {
    MenuBarOverlayPanel* panel = overlayPanel();
    if (!panel) return;
    const MenuBarAppearancePartialConfiguration mode = drawingConfiguration();
    const bool isGlass = mode.backgroundKind == MenuBarBackgroundKind::glass;
    if (isGlass && !isBackgroundGlassActive_) {
        // Without a content view nothing is installed and the flag stays false, so a later update
        // can try again.
        if (panel->contentView()) installBackgroundGlass(*panel);
    } else if (isGlass) {
        if (auto* container = dynamic_cast<BackgroundGlassContainer*>(panel->contentView())) {
            container->glass().setStyle(glassStyleOf(mode.backgroundGlassStyle));
        }
    } else if (isBackgroundGlassActive_) {
        removeBackgroundGlass(*panel);
    }
}

void MenuBarOverlayPanelContentView::installBackgroundGlass(MenuBarOverlayPanel& panel) {
    isBackgroundGlassActive_ = true;
    auto* container = new BackgroundGlassContainer;
    container->glass().setStyle(glassStyleOf(drawingConfiguration().backgroundGlassStyle));
    // The panel must release this view before the container takes it. In the opposite order,
    // setContentView would strip the view of its new parent.
    panel.setContentView(container);
    container->hold(*this);
}

void MenuBarOverlayPanelContentView::removeBackgroundGlass(MenuBarOverlayPanel& panel) {
    isBackgroundGlassActive_ = false;
    QWidget* container = panel.contentView();
    // This moves the drawing view out of the container and into the window, so deleting the
    // container next takes only its glass along.
    panel.setContentView(this);
    if (container != this) delete container;
}

}  // namespace vell
