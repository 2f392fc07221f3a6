/*
 * Shows one spacer of the menu bar as a row and sends each edit made there to the spacer manager.
 * The row stores only the spacer's id: the colour well and the width slider are given closures
 * that look the spacer up in the manager's list when they need a value, and their setters call the
 * manager with that id. Nothing is cached apart from the slider's text label, so refresh must run
 * after the list changes to rewrite that text and repaint both controls.
 */
#include "Vell/UI/Layout/MenuBarLayoutSpacerRow.h"

#include "Platform/AppKit/ColorWell.h"
#include "Vell/MenuBar/MenuBarSpacerManager.h"
#include "Vell/UI/Kit/AppearanceSymbol.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/ZelControlRow.h"
#include "Vell/UI/Kit/ZelSlider.h"
#include "Vell/UI/Kit/ZelSliderModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <optional>

namespace vell {

namespace {

constexpr int kSliderWidth = 200;
constexpr int kTrashSymbolSide = 14;

// Returns a copy of the spacer, so the result stays valid when the manager's list changes
// afterwards. An unknown id gives nullopt, which callers must handle because a row can briefly
// outlive its spacer.
std::optional<MenuBarSpacer> spacerWithID(const MenuBarSpacerManager& spacers, const UUID& id) {
    const std::vector<MenuBarSpacer> list = spacers.spacers.get();
    const auto found = std::ranges::find(list, id, &MenuBarSpacer::id);
    if (found == list.end()) return std::nullopt;
    return *found;
}

const CGColor& transparent() {
    static const CGColor clear{ColorSpace::deviceRGB, {0, 0, 0, 0}};
    return clear;
}

}  // namespace

MenuBarLayoutSpacerRow::MenuBarLayoutSpacerRow(MenuBarSpacerManager& spacers, UUID id, ColorPanel& panel, Host& host,
                                               QWidget* parent)
    : QWidget(parent), spacers_(spacers), id_(id) {
    // The getter yields the transparent colour both for a spacer without a colour and for one that
    // is gone.
    well_ = new ColorWell(
        panel, true,
        [this] {
            const std::optional<MenuBarSpacer> spacer = spacerWithID(spacers_, id_);
            return spacer && spacer->color ? spacer->color->cgColor : transparent();
        },
        [this](CGColor picked) {
            // The colour is stored in device RGB; one that cannot be converted is stored as it was
            // picked.
            spacers_.updateSpacerColor(ZelColor{picked.convertedToDeviceRGB().value_or(picked)}, id_);
        });
    well_->setObjectName("spacerColorWell");
    well_->setAccessibleName(localizedText("Spacer color"));
    well_->setToolTip(localizedText("Fill the spacer with a color. Fully transparent renders as an empty gap."));

    widthModel_ = std::make_unique<ZelSliderModel>(
        ViewBinding<double>{[this] { return width(); },
                            [this](double changed) { spacers_.updateSpacerWidth(id_, changed); }},
        ZelSliderModel::Range{MenuBarSpacer::kMinimumWidth, MenuBarSpacer::kMaximumWidth}, 4);
    // The label text passed here is only the starting value; refresh sets it again from the
    // current width.
    slider_ = new ZelSlider(*widthModel_, {.valueLabel = widthText(width())}, host);
    slider_->setObjectName("spacerWidthSlider");
    slider_->setFixedWidth(kSliderWidth);

    remove_ = new QToolButton;
    remove_->setObjectName("removeSpacerButton");
    remove_->setAutoRaise(true);
    showButtonSymbol(*remove_, "trash", labelColors::secondary, kTrashSymbolSide);
    remove_->setToolTip(localizedText("Remove this spacer"));
    remove_->setAccessibleName(localizedText("Remove this spacer"));
    // Removing the spacer can make the section drop this very row while the click is still being
    // handled, so nothing here may touch the row after the call.
    connect(remove_, &QToolButton::clicked, this, [this] { spacers_.removeSpacer(id_); });

    auto* controls = new QWidget;
    auto* line = new QHBoxLayout(controls);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(well_, 0, Qt::AlignVCenter);
    line->addWidget(slider_, 0, Qt::AlignVCenter);
    line->addWidget(remove_, 0, Qt::AlignVCenter);
    layOutControlRow(*this, localizedText("Spacer"), controls);
}

MenuBarLayoutSpacerRow::~MenuBarLayoutSpacerRow() = default;

void MenuBarLayoutSpacerRow::refresh() {
    slider_->valueLabel()->setText(widthText(width()));
    slider_->update();
    well_->update();
}

QString MenuBarLayoutSpacerRow::widthText(double width) {
    // Truncated, not rounded: 40.9 gives "40 pt". The integer cast keeps decimals and exponents
    // out of the text.
    return QString::number(static_cast<long long>(std::trunc(width))) + localizedText(" pt");
}

// A spacer removed elsewhere draws at the least width until its row goes.
double MenuBarLayoutSpacerRow::width() const {
    const std::optional<MenuBarSpacer> spacer = spacerWithID(spacers_, id_);
    return spacer ? spacer->width : MenuBarSpacer::kMinimumWidth;
}

}  // namespace vell
