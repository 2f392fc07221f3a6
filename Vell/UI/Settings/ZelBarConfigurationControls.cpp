/*
 * Shows and edits the options of the separate bar for hidden menu bar items, for one display or
 * for the global template as the context says. The controls keep no values of their own: the
 * bindings hold them, and refresh copies them into the widgets, descriptions and visibility. An
 * edit runs through a setter wrapped by thenRefreshing, which stores the value and then calls
 * refresh. Because refresh blocks the switches' signals, that round ends there. Every widget has
 * to exist before the first refresh, so the constructor calls it last.
 */
#include "Vell/UI/Settings/ZelBarConfigurationControls.h"

#include "Platform/Bundle/LocalizedFormat.h"
#include "Vell/Foundation/BundleProperties.h"
#include "Vell/UI/Kit/AnnotationView.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SettingsTexts.h"
#include "Vell/UI/Kit/ZelControlRow.h"
#include "Vell/UI/Kit/ZelPicker.h"
#include "Vell/UI/Kit/ZelSlider.h"
#include "Vell/UI/Kit/ZelSliderModel.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vell {

namespace {

using Context = ZelBarConfigurationControls::Context;

// The switch this describes is disabled while the bar is on, so the text then explains why, and
// where the bar was turned on. Those two texts hold a placeholder and have to pass through named;
// the other two pass through it unchanged.
const char* alwaysShowHiddenItemsAnnotation(bool useZelBar, Context context) {
    if (useZelBar) {
        return context == Context::display ? "Not available because the %@ Bar is enabled for this display."
                                           : "Not available because the %@ Bar is enabled in the global template.";
    }
    return context == Context::display ? "Always show hidden menu bar items in the menu bar on this display."
                                       : "Always show hidden menu bar items in the menu bar.";
}

// Neither text has a placeholder, so refresh localizes the result directly without named.
const char* useZelBarAnnotation(Context context) {
    return context == Context::display
               ? "Show hidden menu bar items in a separate bar below the menu bar."
               : "Show hidden menu bar items in a separate bar below the menu bar. This edits the global template, "
                 "which displays with no custom settings follow; apply it with \"Apply to All Displays\" below, "
                 "since displays with custom settings keep theirs until then.";
}

const char* alwaysHiddenOnlyAnnotation(bool useZelBar) {
    return useZelBar ? "Not available because every section already opens in the %@ Bar."
                     : "Show always-hidden menu bar items in the %@ Bar, while hidden items keep expanding in the "
                       "menu bar.";
}

// There is no default case, so a compiler can warn when a location is added without a text; the
// empty string covers a value outside the enum.
const char* locationAnnotation(ZelBarLocation location) {
    switch (location) {
    case ZelBarLocation::dynamic: return "The %@ Bar's location changes based on context.";
    case ZelBarLocation::mousePointer: return "The %@ Bar is centered below the mouse pointer.";
    // The name appears twice but is passed once, so both places refer to argument 1 by number.
    case ZelBarLocation::zelIcon: return "The %1$@ Bar is centered below the %1$@ icon.";
    case ZelBarLocation::leftAligned: return "The %@ Bar is aligned to the left edge of the display.";
    case ZelBarLocation::rightAligned: return "The %@ Bar is aligned to the right edge of the display.";
    }
    return "";
}

const char* layoutTitle(ZelBarLayout layout) {
    switch (layout) {
    case ZelBarLayout::horizontal: return "Horizontal";
    case ZelBarLayout::vertical: return "Vertical";
    case ZelBarLayout::grid: return "Grid";
    }
    return "";
}

const char* layoutAnnotation(ZelBarLayout layout) {
    switch (layout) {
    case ZelBarLayout::horizontal: return "Items are arranged in a single horizontal row.";
    case ZelBarLayout::vertical: return "Items are stacked vertically in a single column.";
    case ZelBarLayout::grid: return "Items are arranged in a grid with multiple columns.";
    }
    return "";
}

// `binding` with each write followed by the controls showing the bindings again.
template <class Value>
ViewBinding<Value> thenRefreshing(ViewBinding<Value> binding, ZelBarConfigurationControls& controls) {
    // Reading is unchanged. The write has to come before refresh, which reads the value back
    // through the bindings and would otherwise show the old one. The controls are held by
    // reference, so the result must not outlive them.
    return {std::move(binding.get), [set = std::move(binding.set), &controls](Value value) {
                set(std::move(value));
                controls.refresh();
            }};
}

void showChecked(QCheckBox& toggle, bool checked) {
    // A switch set from code would otherwise emit toggled, which would write the value and call
    // refresh again from inside refresh.
    const QSignalBlocker quiet(&toggle);
    toggle.setChecked(checked);
}

}  // namespace

ViewBinding<double> gridColumnsSliderValue(ViewBinding<std::int64_t> gridColumns) {
    return {[get = gridColumns.get] { return static_cast<double>(get()); },
            [set = gridColumns.set](double value) { set(static_cast<std::int64_t>(std::trunc(value))); }};
}

ZelBarConfigurationControls::ZelBarConfigurationControls(ZelBarOptionBindings bindings, Context context,
                                                         const std::function<QWidget*()>& extraControls, Host& host,
                                                         const Bundle& bundle, QWidget* parent)
    : QWidget(parent), bindings_(std::move(bindings)), context_(context), name_(displayName(bundle)), host_(host) {
    setObjectName("zelBarConfigurationControls");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    alwaysShowHiddenItemsRow_ = makeToggle("alwaysShowHiddenItems", localizedText("Always show hidden items"),
                                           bindings_.alwaysShowHiddenItems, alwaysShowHiddenItems_);
    useZelBarRow_ = makeToggle("useZelBar", named("Use %@ Bar"), bindings_.useZelBar, useZelBar_);
    useVellBarForAlwaysHiddenRow_ =
        makeToggle("useVellBarForAlwaysHidden", localizedText("Always-hidden items only"),
                   bindings_.useVellBarForAlwaysHidden, useVellBarForAlwaysHidden_);
    for (QWidget* row : {alwaysShowHiddenItemsRow_, useZelBarRow_, useVellBarForAlwaysHiddenRow_}) {
        column->addWidget(row);
    }
    // Both an empty function and a null result are accepted and add nothing; a widget that is
    // returned goes between the switches and the bar's group.
    if (extraControls) {
        if (QWidget* extra = extraControls()) column->addWidget(extra);
    }
    barGroup_ = makeBarGroup(bundle);
    column->addWidget(barGroup_);
    // Rows stand one after the other; room to spare goes below them.
    column->addStretch(1);
    // Needed to fill the descriptions, which are built empty, and to set the switches, which are
    // built without a state.
    refresh();
}

// Defined here, where ZelSliderModel is a complete type, so that columnsModel_ can delete its
// model.
ZelBarConfigurationControls::~ZelBarConfigurationControls() = default;

// Hands back two widgets: the row as the result, and the switch through the reference, which
// refresh uses later. The description starts empty because its text depends on other options.
AnnotationView* ZelBarConfigurationControls::makeToggle(const char* name, const QString& label,
                                                        const ViewBinding<bool>& value, QCheckBox*& toggle) {
    toggle = makeFormSwitch(name, label);
    // Only the wrapped setter is kept. A click stores the value and then refreshes all the
    // controls, since one switch can disable another or show the group below.
    connect(toggle, &QCheckBox::toggled, this, [set = thenRefreshing(value, *this).set](bool on) { set(on); });
    auto* row = new AnnotationView(toggle, QString());
    // The row's name is built from the switch's, so "useZelBar" gives "useZelBarRow".
    row->setObjectName(QString(name) + "Row");
    return row;
}

QWidget* ZelBarConfigurationControls::makeBarGroup(const Bundle& bundle) {
    auto* group = new QWidget;
    group->setObjectName("zelBarGroup");
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);

    std::vector<ZelPickerOption<ZelBarLocation>> locations;
    for (const ZelBarLocation location : kAllZelBarLocations) {
        locations.push_back({localizedStringKey(location, bundle).localized(), std::nullopt, location});
    }
    // A choice goes through the refreshing setter, so the description under the picker changes
    // along with it.
    location_ = ZelPicker::make(localizedText("Location"), thenRefreshing(bindings_.zelBarLocation, *this),
                                std::move(locations));
    location_->setObjectName("zelBarLocation");
    locationRow_ = new AnnotationView(location_, QString());
    column->addWidget(locationRow_);

    std::vector<ZelPickerOption<ZelBarLayout>> layouts;
    for (const ZelBarLayout layout : kAllZelBarLayouts) {
        // No bundle is passed for these titles, unlike the locations above, whose names are looked
        // up in the given one.
        layouts.push_back({localizedText(layoutTitle(layout)).toStdString(), std::nullopt, layout});
    }
    layout_ = ZelPicker::make(localizedText("Arrangement"), thenRefreshing(bindings_.zelBarLayout, *this),
                              std::move(layouts));
    layout_->setObjectName("zelBarLayout");
    layoutRow_ = new AnnotationView(layout_, QString());
    column->addWidget(layoutRow_);

    // This description does not depend on any option, so it is set once here and refresh leaves it
    // alone.
    columnsRow_ = annotateRow(makeColumnsRow(),
                              localizedText("Maximum number of items per row in the grid arrangement."));
    columnsRow_->setObjectName("gridColumnsRow");
    column->addWidget(columnsRow_);
    return group;
}

QWidget* ZelBarConfigurationControls::makeColumnsRow() {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    // The label keeps its own size, measured as it changes; the column around it takes the widest measured.
    columnsLabelColumn_ = new QWidget;
    columnsLabelColumn_->setObjectName("gridColumnsLabelColumn");
    auto* labelColumn = new QHBoxLayout(columnsLabelColumn_);
    labelColumn->setContentsMargins(0, 0, 0, 0);
    columnsLabel_ = new QLabel(localizedText("Columns"));
    columnsLabel_->setObjectName("gridColumnsLabel");
    // The filter reports the label's own Show and Resize events. The column widget has to exist by
    // now, because measuring sets its minimum width.
    columnsLabel_->installEventFilter(this);
    // The alignment keeps the label from being stretched to the column. Otherwise widening the
    // column would resize the label, and the measure would feed on itself.
    labelColumn->addWidget(columnsLabel_, 0, Qt::AlignLeading | Qt::AlignVCenter);
    labelColumn->addStretch(1);
    line->addWidget(columnsLabelColumn_, 0, Qt::AlignVCenter);
    // The slider is built on a reference to the model, so the model is kept in a member. The step
    // of 1.0 moves it by whole columns between the two limits.
    columnsModel_ = std::make_unique<ZelSliderModel>(
        thenRefreshing(gridColumnsSliderValue(bindings_.gridColumns), *this),
        ZelSliderModel::Range{kMinimumGridColumns, kMaximumGridColumns}, 1.0);
    columns_ = new ZelSlider(*columnsModel_, {}, host_);
    columns_->setObjectName("gridColumns");
    line->addWidget(columns_, 1);
    return row;
}

// The label column starts afresh each time the label comes on screen, from the label's own size, and grows with
// every frame the label is given.
bool ZelBarConfigurationControls::eventFilter(QObject* watched, QEvent* event) {
    if (watched == columnsLabel_) {
        if (event->type() == QEvent::Show) {
            // Forgets the earlier widest value, so the column can shrink between showings: if it
            // was 70 and the label now asks for 52, it starts again at 52.
            maxSliderLabelWidth_ = 0;
            measureColumnsLabel(columnsLabel_->sizeHint().width());
        } else if (event->type() == QEvent::Resize) {
            measureColumnsLabel(columnsLabel_->width());
        }
    }
    // The event is only watched, not consumed, so the label still handles it as usual.
    return QWidget::eventFilter(watched, event);
}

void ZelBarConfigurationControls::measureColumnsLabel(int width) {
    // Within one showing the width never falls: measures of 52, 60 and 55 give a column of 52, 60
    // and 60, which keeps the slider's leading edge from jumping back.
    maxSliderLabelWidth_ = std::max(maxSliderLabelWidth_, width);
    columnsLabelColumn_->setMinimumWidth(maxSliderLabelWidth_);
}

// Brings the controls in line with the bindings, reading them afresh, so it can be called again at
// no cost to the stored values. It must not write through a binding, since the wrapped setters
// call it.
void ZelBarConfigurationControls::refresh() {
    const bool useZelBar = bindings_.useZelBar.get();
    const bool alwaysHiddenOnly = bindings_.useVellBarForAlwaysHidden.get();
    showChecked(*alwaysShowHiddenItems_, bindings_.alwaysShowHiddenItems.get());
    showChecked(*useZelBar_, useZelBar);
    showChecked(*useVellBarForAlwaysHidden_, alwaysHiddenOnly);
    // The bar shows every section, so these two say nothing while it is on; their stored values stay.
    alwaysShowHiddenItems_->setEnabled(!useZelBar);
    // Disabling changes neither the check mark nor the stored value, so the earlier choice is
    // there again when the bar is turned off.
    useVellBarForAlwaysHidden_->setEnabled(!useZelBar);
    alwaysShowHiddenItemsRow_->description()->setText(named(alwaysShowHiddenItemsAnnotation(useZelBar, context_)));
    useZelBarRow_->description()->setText(localizedText(useZelBarAnnotation(context_)));
    useVellBarForAlwaysHiddenRow_->description()->setText(named(alwaysHiddenOnlyAnnotation(useZelBar)));

    // The bar is in use if either option is on. With both stored as on, turning off useZelBar
    // leaves the group visible, because the always-hidden items still open in the bar.
    barGroup_->setVisible(useZelBar || alwaysHiddenOnly);
    const ZelBarLocation location = bindings_.zelBarLocation.get();
    const ZelBarLayout layout = bindings_.zelBarLayout.get();
    location_->showChosen();
    locationRow_->description()->setText(named(locationAnnotation(location)));
    layout_->showChosen();
    layoutRow_->description()->setText(localizedText(layoutAnnotation(layout)));
    // Only the grid uses a column count. Bringing the row back sends its label a Show event, which
    // makes eventFilter measure the label column from the start.
    columnsRow_->setVisible(layout == ZelBarLayout::grid);
    // Prints the stored whole number and not the slider's double, so the label shows what was kept
    // after the fraction was cut off.
    columns_->valueLabel()->setText(QString::number(bindings_.gridColumns.get()));
    columns_->update();
}

// The text is localized while the placeholder is still in it, so one translation serves whatever
// the name is. With a name of "Demo", "Use %@ Bar" becomes "Use Demo Bar".
QString ZelBarConfigurationControls::named(std::string_view format) const {
    return QString::fromStdString(formatLocalized(localizedText(format).toStdString(), name_));
}

}  // namespace vell
