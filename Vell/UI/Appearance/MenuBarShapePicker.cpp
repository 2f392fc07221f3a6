/*
 * Builds the shape picker's widgets and keeps them in step with the configuration, which it reads
 * through the model. A change of kind deletes the rows and makes new ones; with the kind
 * unchanged, `refresh` hands fresh bars to the existing views, and a view redraws only if its look
 * differs. The kind and margin controls write and then refresh in the same call. A click on an end
 * cap only passes the new caps to the bar's binding, and the example follows when a later refresh
 * brings the changed look. Qt parents own the widgets, while the picker itself owns the slider
 * models.
 */
#include "Vell/UI/Appearance/MenuBarShapePicker.h"

#include "Platform/AppKit/SystemSymbolImage.h"
#include "Vell/UI/Appearance/MenuBarAppearanceEditorKit.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LabelColour.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/ZelSlider.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>
#include <string>

namespace vell {

namespace {

constexpr int kSymbolPointSize = 12;
constexpr int kExampleHeight = 24;
constexpr int kKindSpacing = 12;

// The segments of one end-cap picker, at their own size; a click on one chooses its cap.
QWidget* makeEndCapPicker(HorizontalEdge edge, std::function<void(MenuBarEndCap)> choose) {
    auto* picker = new QWidget;
    picker->setObjectName(edge == HorizontalEdge::leading ? "leadingEndCapPicker" : "trailingEndCapPicker");
    picker->setAccessibleName(localizedText(edge == HorizontalEdge::leading ? "Leading End Cap" : "Trailing End Cap"));
    picker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(picker);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // A button group is exclusive by default, so checking one segment unchecks the other.
    auto* group = new QButtonGroup(picker);
    for (const MenuBarEndCapChoice& choice : MenuBarShapePickerModel::endCapChoices(edge)) {
        auto* segment = new QToolButton(picker);
        segment->setObjectName("endCapSegment");
        segment->setCheckable(true);
        segment->setIcon(QIcon(QPixmap::fromImage(rotatedSymbolImage(choice.symbolName, choice.rotation))));
        segment->setToolTip(localizedText(choice.tooltip));
        segment->setAccessibleName(segment->toolTip());
        segment->setProperty("endCap", static_cast<int>(choice.endCap));
        group->addButton(segment);
        row->addWidget(segment);
        // Connected to `clicked`, not `toggled`: `setChecked` in `checkSegment` emits no
        // `clicked`, so showing a look never writes caps back to the configuration.
        QObject::connect(segment, &QToolButton::clicked, picker, [choose, endCap = choice.endCap] { choose(endCap); });
    }
    return picker;
}

void checkSegment(QWidget& picker, MenuBarEndCap endCap) {
    for (auto* segment : picker.findChildren<QToolButton*>("endCapSegment")) {
        // An exclusive group ignores `setChecked(false)` on its checked button. The old segment is
        // unchecked by the `setChecked(true)` of the matching one, so the result is the same
        // whichever segment comes first.
        segment->setChecked(segment->property("endCap").toInt() == static_cast<int>(endCap));
    }
}

QWidget* makeExampleGap(double width) {
    auto* gap = new QWidget;
    gap->setObjectName("exampleGap");
    // The cast drops the fraction: a margin of 4.7 leaves a gap of 4, and one of 0.5 leaves none.
    gap->setFixedWidth(static_cast<int>(width));
    return gap;
}

// The foreground of the example: the primary style in the dark appearance, the secondary one in the light.
QColor exampleColor(const QWidget& widget) {
    return isDarkPalette(widget.palette()) ? labelColors::primaryDark : labelColors::secondary;
}

}  // namespace

const QImage& rotatedSymbolImage(std::string_view name, double degrees) {
    // A std::map does not move its entries when others are added, so the references handed out
    // stay valid. An empty image is stored too, and a symbol that was not found is not looked up
    // again.
    static std::map<std::pair<std::string, double>, QImage> made;
    const auto key = std::make_pair(std::string(name), degrees);
    if (const auto found = made.find(key); found != made.end()) return found->second;
    const QImage symbol = systemSymbolImage(name, kSymbolPointSize, QColor(Qt::black));
    QImage image;
    if (!symbol.isNull()) {
        // The longer side leaves room for a quarter turn: a 16 by 10 symbol gets a 16 by 16 canvas
        // and covers 10 by 16 of it once turned by 90 degrees.
        const int side = std::max(symbol.width(), symbol.height());
        image = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The painter applies the last transform first: the symbol's centre is moved to the
        // origin, turned there, and then moved to the centre of the canvas. In another order the
        // symbol would swing off the canvas.
        painter.translate(side / 2.0, side / 2.0);
        // Qt turns clockwise on its downward y axis; the angle turns counter-clockwise as the person sees it.
        painter.rotate(-degrees);
        painter.translate(-symbol.width() / 2.0, -symbol.height() / 2.0);
        painter.drawImage(QRectF(0, 0, symbol.width(), symbol.height()), symbol);
    }
    return made.emplace(key, std::move(image)).first->second;
}

MenuBarShapePicker::MenuBarShapePicker(ViewBinding<MenuBarAppearanceConfigurationV2> configuration, Host& host,
                                       QWidget* parent)
    : QWidget(parent), model_(std::move(configuration)), host_(host), shownKind_(model_.currentKind()),
      noShapeText_(new QLabel(localizedText(MenuBarShapePickerModel::kNoShapeText), this)) {
    setObjectName("shapePicker");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kKindSpacing);
    ViewBinding<MenuBarShapeKind> kind = model_.kind();
    // The capture copies the old setter before the new one replaces it, so the inner `set` is the
    // model's write and not this lambda. The kind is written at once, so `refresh` already sees
    // the new one and remakes the rows; the kind picker is not part of them and survives its own
    // callback.
    kind.set = [set = kind.set, this](MenuBarShapeKind chosen) {
        set(chosen);
        refresh();
    };
    ZelPicker* kindPicker =
        makeAppearancePicker(MenuBarShapePickerModel::kKindTitle, kind, MenuBarShapePickerModel::kindChoices(), false);
    kindPicker->setObjectName("shapeKindPicker");
    column->addWidget(kindPicker, 0, Qt::AlignHCenter);
    noShapeText_->setObjectName("noShapeText");
    noShapeText_->setAlignment(Qt::AlignCenter);
    noShapeText_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setLabelColour(*noShapeText_, labelColors::secondary);
    column->addWidget(noShapeText_);
    // Runs last because it inserts into the finished column: the kind picker stays at 0, the bars
    // go to 1 and the sliders to 2, which pushes the text to the end.
    makeRowsOfKind();
}

// Defined here because the header only declares ZelSliderModel, and destroying the unique_ptrs
// needs the complete type.
MenuBarShapePicker::~MenuBarShapePicker() = default;

void MenuBarShapePicker::refresh() {
    if (model_.currentKind() != shownKind_) {
        shownKind_ = model_.currentKind();
        return makeRowsOfKind();
    }
    std::vector<MenuBarShapeBar> bars = model_.bars();
    // For one kind the number of bars is fixed (one for full, two for split and notch), so bars
    // and views pair up by index. Going from split to notch also remakes the rows, although both
    // have two bars.
    for (std::size_t index = 0; index < bars.size() && index < barViews_.size(); ++index) {
        barViews_[index]->show(std::move(bars[index]));
    }
}

// The rows of the kind chosen, in place of those of the kind before.
void MenuBarShapePicker::makeRowsOfKind() {
    // The sliders are deleted before the models they were built on, which are cleared or replaced
    // further down. Deleting a row also deletes its children, so the pointers in `barViews_` must
    // be dropped with it. On the first call both rows are null and the deletes do nothing.
    delete barsRow_;
    delete slidersRow_;
    barsRow_ = slidersRow_ = nullptr;
    barViews_.clear();
    auto* column = static_cast<QVBoxLayout*>(layout());
    noShapeText_->setVisible(shownKind_ == MenuBarShapeKind::noShape);
    if (shownKind_ == MenuBarShapeKind::noShape) return sliderModels_.clear();

    barsRow_ = new QWidget(this);
    barsRow_->setObjectName("shapeBars");
    auto* bars = new QHBoxLayout(barsRow_);
    bars->setContentsMargins(0, 0, 0, 0);
    for (MenuBarShapeBar& bar : model_.bars()) {
        // A divider goes before every bar but the first, so a full shape has none and a split or
        // notch shape has one.
        if (!barViews_.empty()) {
            auto* divider = new QFrame(barsRow_);
            divider->setFrameShape(QFrame::VLine);
            bars->addWidget(divider);
        }
        auto* view = new MenuBarShapeBarView(barsRow_);
        view->show(std::move(bar));
        bars->addWidget(view, 1);
        barViews_.push_back(view);
    }
    column->insertWidget(1, barsRow_);

    slidersRow_ = new QWidget(this);
    slidersRow_->setObjectName("marginSliders");
    auto* sliders = new QHBoxLayout(slidersRow_);
    sliders->setContentsMargins(0, 0, 0, 0);
    sliders->setSpacing(static_cast<int>(model_.sliderSpacing()));
    // Each slider gets a reference to its model. The unique_ptrs keep the models at fixed
    // addresses while this vector grows and when it is moved into `sliderModels_`.
    std::vector<std::unique_ptr<ZelSliderModel>> sliderModels;
    for (MenuBarMarginSlider& margin : model_.sliders()) {
        // The setter must be wrapped before the model below is made from `margin.value`. A margin
        // write leaves the kind alone, so while `shownKind_` is current the refresh updates the
        // bars in place and keeps the slider that is being dragged.
        margin.value.set = [set = margin.value.set, this](double value) {
            set(value);
            refresh();
        };
        auto& sliderModel = *sliderModels.emplace_back(std::make_unique<ZelSliderModel>(
            margin.value,
            ZelSliderModel::Range{MenuBarShapePickerModel::kMarginLower, MenuBarShapePickerModel::kMarginUpper},
            MenuBarShapePickerModel::kMarginStep, margin.reversed));
        auto* slider = new ZelSlider(sliderModel,
                                     {localizedText(margin.title), true, QString(MenuBarShapePickerModel::kMarginUnit)},
                                     host_, slidersRow_);
        slider->setObjectName(QString::fromStdString(margin.title));
        sliders->addWidget(slider, 1);
    }
    sliderModels_ = std::move(sliderModels);
    column->insertWidget(2, slidersRow_);
}

MenuBarShapeBarView::MenuBarShapeBarView(QWidget* parent)
    : QWidget(parent),
      leadingPicker_(makeEndCapPicker(HorizontalEdge::leading,
                                      [this](MenuBarEndCap endCap) { choose(HorizontalEdge::leading, endCap); })),
      trailingPicker_(makeEndCapPicker(HorizontalEdge::trailing,
                                       [this](MenuBarEndCap endCap) { choose(HorizontalEdge::trailing, endCap); })),
      example_(new QHBoxLayout) {
    setObjectName("shapeBar");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* caps = new QHBoxLayout;
    caps->setSpacing(0);
    caps->addWidget(leadingPicker_);
    caps->addStretch(1);
    caps->addWidget(trailingPicker_);
    column->addLayout(caps);
    auto* example = new QWidget(this);
    example->setObjectName("shapeExample");
    example->setFixedHeight(kExampleHeight);
    // Gives the layout its parent widget, which `showLook` asks it for; this has to happen before
    // the first `show`.
    example->setLayout(example_);
    example_->setContentsMargins(0, 0, 0, 0);
    example_->setSpacing(0);
    column->addWidget(example);
}

void MenuBarShapeBarView::show(MenuBarShapeBar bar) {
    info_ = std::move(bar.info);
    // The binding above is taken even when the look is unchanged. `hasLook_` forces the first
    // drawing, since a real look can equal the initial one: the trailing bar of a split shape with
    // a right margin of 0 has three zero margins and a leading notch edge, just like `look_{}`.
    if (hasLook_ && bar.look == look_) return;
    look_ = bar.look;
    hasLook_ = true;
    ++lookChanges_;
    showLook();
}

void MenuBarShapeBarView::choose(HorizontalEdge picker, MenuBarEndCap endCap) {
    // Starts from the caps the binding holds at the click, so the cap of the other picker is kept.
    MenuBarFullShapeInfo info = info_.get();
    (picker == HorizontalEdge::leading ? info.leadingEndCap : info.trailingEndCap) = endCap;
    info_.set(info);
}

void MenuBarShapeBarView::showLook() {
    checkSegment(*leadingPicker_, look_.info.leadingEndCap);
    checkSegment(*trailingPicker_, look_.info.trailingEndCap);
    QWidget* example = example_->parentWidget();
    // `takeAt` hands over the item, and deleting an item does not delete its widget. The widget is
    // therefore deleted first, while the item can still name it.
    while (QLayoutItem* item = example_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const double gap : look_.gapsBefore()) example_->addWidget(makeExampleGap(gap));
    auto* leading = new MenuBarEndCapExample(HorizontalEdge::leading, example);
    leading->setEndCap(look_.info.leadingEndCap);
    example_->addWidget(leading, 1);
    // Never given a cap, so it stays square and its edge has no effect. Gaps have a fixed width,
    // and the three parts share the rest equally by their stretch of 1.
    auto* middle = new MenuBarEndCapExample(HorizontalEdge::leading, example);
    middle->setObjectName("exampleMiddle");
    example_->addWidget(middle, 1);
    auto* trailing = new MenuBarEndCapExample(HorizontalEdge::trailing, example);
    trailing->setEndCap(look_.info.trailingEndCap);
    example_->addWidget(trailing, 1);
    for (const double gap : look_.gapsAfter()) example_->addWidget(makeExampleGap(gap));
}

MenuBarEndCapExample::MenuBarEndCapExample(HorizontalEdge edge, QWidget* parent) : QWidget(parent), edge_(edge) {
    setObjectName(edge == HorizontalEdge::leading ? "leadingEndCapExample" : "trailingEndCapExample");
}

void MenuBarEndCapExample::setEndCap(MenuBarEndCap endCap) {
    endCap_ = endCap;
    update();
}

void MenuBarEndCapExample::resizeEvent(QResizeEvent* event) {
    // With the example's fixed height of 24 the radius is 12. It is 0 until the first resize
    // event.
    radius_ = height() / 2.0;
    QWidget::resizeEvent(event);
}

void MenuBarEndCapExample::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = exampleColor(*this);
    const QRectF frame = rect();
    if (endCap_ == MenuBarEndCap::square) return painter.fillRect(frame, color);
    // The round side's corners are quarter circles of the radius; the other side stays square.
    QPainterPath end;
    // The rectangle is widened by the radius on the square side, and the clip cuts that part off.
    // A leading end 30 wide with radius 12 gives a shape from 0 to 42, whose right corners start
    // at 30 and so fall outside the frame.
    end.addRoundedRect(frame.adjusted(edge_ == HorizontalEdge::leading ? 0 : -radius_, 0,
                                      edge_ == HorizontalEdge::trailing ? 0 : radius_, 0),
                       radius_, radius_);
    painter.setClipRect(frame);
    painter.fillPath(end, color);
}

}  // namespace vell
