#pragma once

#include <QColor>

#include <utility>

namespace vell::labelColors {

// The settings kit's palette: each colour a role, with its value in the light appearance and, where the dark one
// differs, beside it as `…Dark`. Windows take the text roles through their palette (WindowPalette.h), so that they
// follow a switch of the appearance; a view that paints a role itself picks the value of its appearance here.

// The system's label colours: the primary text's and the secondary (hierarchical) text's.
inline constexpr QColor primary{0, 0, 0, 217};
inline constexpr QColor primaryDark{255, 255, 255, 217};
inline constexpr QColor secondary{0, 0, 0, 128};
inline constexpr QColor secondaryDark{235, 235, 245, 140};
// The secondary text on a material, deeper, as a Mac's vibrant text is, so that it keeps its contrast to the wash.
inline constexpr QColor vibrantSecondary{0, 0, 0, 166};
inline constexpr QColor vibrantSecondaryDark{255, 255, 255, 204};
// The tertiary label colour, for texts that step back behind secondary ones.
inline constexpr QColor tertiary{0, 0, 0, 66};
inline constexpr QColor tertiaryDark{255, 255, 255, 64};
// The quaternary label colour, for the faintest outlines and fills (a badge's capsule, an icon's well).
inline constexpr QColor quaternary{0, 0, 0, 26};
inline constexpr QColor quaternaryDark{255, 255, 255, 26};
// The separator colour, for hairline borders and dividers; its dark value is the quaternary one.
inline constexpr QColor separator{0, 0, 0, 26};
// A disabled control's text in the dark appearance (the light one is the style's own).
inline constexpr QColor disabledDark{255, 255, 255, 64};
// A glass control's fill and its hairline edge (a menu button, a picker).
inline constexpr QColor controlGlass{255, 255, 255, 180};
inline constexpr QColor controlGlassDark{255, 255, 255, 40};
inline constexpr QColor controlEdge{0, 0, 0, 40};
inline constexpr QColor controlEdgeDark{255, 255, 255, 26};
// The regular material where the platform has none (a bubble's frosted disc): a frost that lets what is behind show
// faintly, light on the light appearance, a faint one under the dark appearance's white symbols.
inline constexpr QColor frost{255, 255, 255, 72};
inline constexpr QColor frostDark{255, 255, 255, 30};
// A tooltip's glass capsule, light or dark as the system's appearance is.
inline constexpr QColor tooltipGlass{246, 246, 246, 230};
inline constexpr QColor tooltipGlassDark{44, 44, 46, 230};
// A card's frosted glass on a material (the permissions' cards), the same in both appearances.
inline constexpr QColor cardGlass{255, 255, 255, 40};
// The system's accent colour, blue, and a link's.
inline constexpr QColor accent{0, 122, 255};
inline constexpr QColor accentDark{10, 132, 255};
inline constexpr QColor linkDark{64, 156, 255};
// The system's orange, for warnings and highlights, and a deeper one for a warning's text and symbol, which must
// read on the light window; on the dark one the orange itself reads.
inline constexpr QColor orange{255, 149, 0};
inline constexpr QColor orangeDark{255, 159, 10};
inline constexpr QColor warningText{214, 122, 0};
// The system's green, for texts and marks that report something done or granted.
inline constexpr QColor green{52, 199, 89};
inline constexpr QColor greenDark{48, 209, 88};
// The system's yellow, for a state that waits, and its red, for one that failed.
inline constexpr QColor yellow{255, 204, 0};
inline constexpr QColor yellowDark{255, 214, 10};
inline constexpr QColor red{255, 59, 48};
inline constexpr QColor redDark{255, 69, 58};
// The text and symbol of an action that destroys something (a reset, a removal): the system's red.
inline constexpr QColor destructive = red;

// `colour` at `opacity` (0 to 1), in place of its own alpha: a role's tint for a fill or a glow.
inline QColor withOpacity(QColor colour, double opacity) {
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

// A role's value in the appearance asked for: its dark value where it has one and `dark` is true, else the colour
// as given. An opaque role is known by its 8-bit red, green and blue whatever the colour's alpha, which the dark value
// takes (a role's tint, withOpacity) and however its components were made (a stored colour read back).
inline QColor inAppearance(QColor colour, bool dark) {
    if (!dark) return colour;
    static constexpr std::pair<QColor, QColor> kDarkValues[] = {
        {primary, primaryDark},           {secondary, secondaryDark},     {vibrantSecondary, vibrantSecondaryDark},
        {tertiary, tertiaryDark},         {quaternary, quaternaryDark},   {accent, accentDark},
        {controlGlass, controlGlassDark}, {controlEdge, controlEdgeDark}, {frost, frostDark},
        {tooltipGlass, tooltipGlassDark}, {orange, orangeDark},           {warningText, orangeDark},
        {green, greenDark},               {yellow, yellowDark},           {red, redDark},
    };
    for (const auto& [light, darkValue] : kDarkValues) {
        if (colour == light) return darkValue;
        if (light.alpha() == 255 && colour.rgb() == light.rgb()) return withOpacity(darkValue, colour.alphaF());
    }
    return colour;
}

}  // namespace vell::labelColors
