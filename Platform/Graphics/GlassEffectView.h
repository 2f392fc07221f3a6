#pragma once

#include "Platform/Graphics/CGColor.h"
#include "Platform/Graphics/NSBezierPath.h"

#include <QWidget>

#include <optional>

namespace vell {

// A view of system glass as this platform shows it. The simulated window server blurs nothing behind a window,
// so the glass is a fixed translucent frosting, denser for the regular style than for the clear one, painted
// within its mask (all of the view without one), with its border line drawn inside the content mask. Paths are
// in the view's drawing coordinates: origin at the bottom-left corner, y up. A setter that changes nothing asks
// for no redraw. Main thread only.
class GlassEffectView : public QWidget {
public:
    enum class Style { regular, clear };

    struct Border {
        NSBezierPath path;
        CGColor color;
        double lineWidth = 0;

        bool operator==(const Border&) const = default;
    };

    // The frosting of each style: white at these alphas.
    static constexpr double kRegularFrostAlpha = 0.45;
    static constexpr double kClearFrostAlpha = 0.18;

    explicit GlassEffectView(QWidget* parent = nullptr);

    Style style() const { return style_; }
    void setStyle(Style style);
    const std::optional<NSBezierPath>& mask() const { return mask_; }
    void setMask(std::optional<NSBezierPath> mask);
    void setContentMask(std::optional<NSBezierPath> mask);
    // Drawn while set and shown.
    const std::optional<Border>& border() const { return border_; }
    void setBorder(std::optional<Border> border);
    bool isBorderShown() const { return isBorderShown_; }
    void setBorderShown(bool shown);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style style_ = Style::regular;
    std::optional<NSBezierPath> mask_;
    std::optional<NSBezierPath> contentMask_;
    std::optional<Border> border_;
    bool isBorderShown_ = true;
};

}  // namespace vell
