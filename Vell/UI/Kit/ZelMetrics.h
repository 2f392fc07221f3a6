#pragma once

namespace vell::zelMetrics {

// The settings kit's lengths in points, one name per role, so that every pane, editor and sheet keeps one rhythm.
// A pane takes its room from here; a length only one view has, fixed for that view alone, stays beside it.

// Between a control and the description under it, and between the lines of a stacked text.
inline constexpr int kDescriptionSpacing = 2;
// Between a symbol and its text, and between the texts of one small group.
inline constexpr int kTightSpacing = 4;
// Between a section's header and its rows, and between the parts of one row.
inline constexpr int kRelatedSpacing = 6;
// Between the controls of one row.
inline constexpr int kControlSpacing = 8;
// Between the rows of a section.
inline constexpr int kRowSpacing = 10;
// Between a window's heading and the text under it.
inline constexpr int kHeadingSpacing = 7;
// Between groups of rows inside one section or card.
inline constexpr int kGroupSpacing = 12;
// Between the blocks of a sheet, and between a row's texts and the controls that stand apart from them.
inline constexpr int kWideSpacing = 16;
// Between one section of a form and the next, the same in every pane.
inline constexpr int kSectionSpacing = 20;

// The inset of a section's rows inside its row box.
inline constexpr int kRowInset = 10;
// The inset of a card's content from its edges: a permission's card, a profile's preview, a slide's HUD.
inline constexpr int kCardInset = 14;
// The inset of a sheet's, a window's or a form's content from its edges.
inline constexpr int kWindowInset = 20;

// The padding of a badge's text inside its capsule, left and right and above and below.
inline constexpr int kBadgeHorizontalPadding = 6;
inline constexpr int kBadgeVerticalPadding = 2;

// The padding of a small capsule button's title, above and below, and left and right.
inline constexpr int kCapsuleButtonVerticalPadding = 3;
inline constexpr int kCapsuleButtonHorizontalPadding = 10;

// The corner radius of a section's row box.
inline constexpr int kRowBoxRadius = 8;
// The corner radius of a card: a notice, a permission's card, a trigger's card while it is dragged.
inline constexpr int kCardRadius = 16;
// The corner radius of a small fill behind an icon or a badge, and of a picture's frame.
inline constexpr int kSmallRadius = 6;

}  // namespace vell::zelMetrics
