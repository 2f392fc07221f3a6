/*
 * Shows the bar as a widget and builds it anew when something it draws from changes. Each
 * `redraw()` reads all inputs into a new model, then replaces the whole bar: the item area,
 * padded, inside a tinted container, inside a shaped widget with the border's stroke on top.
 * Changes of configuration, colour, item cache, display settings and timers redraw directly, while
 * changes of images are first gathered into one check. A change of the view's own frame builds
 * nothing and only decides whether the horizontal row scrolls.
 */
#include "Vell/ZelBar/Views/ZelBarContentView.h"

#include "Platform/AppKit/QtColor.h"
#include "Platform/AppKit/SystemSymbolImage.h"
#include "Platform/Host/Host.h"
#include "Vell/UI/Kit/MenuBarItemContainer.h"
#include "Vell/UI/Kit/OnFrameChange.h"
#include "Vell/UI/Kit/TransientScrollIndicator.h"
#include "Vell/ZelBar/Views/ZelBarItemView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace vell {

namespace {

QRectF rectOfWidget(const QWidget& widget) { return QRectF(widget.rect()); }

// The container drawn in the bar's outline, its edge anti-aliased; the border's stroke lies over it and lets the
// pointer through.
class ZelBarShapedBar : public QWidget {
public:
    ZelBarShapedBar(VellBarBorderShape clip, MenuBarItemContainer* container, QWidget* border)
        : clip_(clip), container_(container), border_(border) {
        auto* layout = new QGridLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(container, 0, 0);
        // Both widgets share one grid cell, so the stroke covers exactly the container's area. The
        // layout also makes them children of this widget, and they are deleted with it.
        if (border) layout->addWidget(border, 0, 0);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // The outline depends on the size, so each resize computes it again from the new
        // rectangle.
        container_->setOutline(clip_.path(rectOfWidget(*this)));
        if (border_) border_->raise();
    }

private:
    const VellBarBorderShape clip_;
    MenuBarItemContainer* container_;
    QWidget* border_;
};

class ZelBarBorderStroke : public QWidget {
public:
    ZelBarBorderStroke(VellBarBorderShape shape, QColor color, double width)
        : shape_(shape), color_(color), width_(width) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Flat caps end the stroke exactly at the path's ends, so a border open at the top does
        // not reach beyond them.
        QPen pen(color_, width_, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.strokePath(shape_.path(rectOfWidget(*this)), pen);
    }

private:
    const VellBarBorderShape shape_;
    const QColor color_;
    const double width_;
};

// Puts the content in a frameless, see-through area that can scroll along one axis only; the other
// axis has its scroll bar switched off.
QScrollArea* itemScrollArea(QWidget* content, Qt::Orientation orientation) {
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(false);
    area->setWidget(content);
    area->setAttribute(Qt::WA_TranslucentBackground);
    area->viewport()->setAutoFillBackground(false);
    // `setWidget()` turns the content's background filling on, so this has to come after it, or
    // the container's tint would be covered.
    content->setAutoFillBackground(false);
    area->setHorizontalScrollBarPolicy(orientation == Qt::Horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(orientation == Qt::Vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // The area does not resize its content, so the size is settled here, and `makeArrangement()`
    // then reads the width from it.
    content->adjustSize();
    return area;
}

// Rounds up to whole points, so that a fraction never cuts anything off: 29.2 becomes 30.
int ceiled(double value) { return static_cast<int>(std::ceil(value)); }

}  // namespace

ZelBarContentView::ZelBarContentView(Dependencies dependencies, Screen screen, MenuBarSectionName section,
                                     QWidget* parent)
    : QWidget(parent), dependencies_(std::move(dependencies)), screen_(std::move(screen)), section_(section) {
    auto* outer = new QVBoxLayout(this);
    const int padding = static_cast<int>(ZelBarContentModel::kOuterPadding);
    outer->setContentsMargins(padding, padding, padding, padding);
    // The view is held to its layout's size hint and so grows and shrinks with the bar inside it.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    setAttribute(Qt::WA_TranslucentBackground);
    // The model is made before anything is observed, as the log line below and the observers'
    // callbacks read it.
    model_ = std::make_unique<ZelBarContentModel>(readInputs());
    log_.notice(model_->appearedMessage());
    // The timers start before the first drawing, whose status text depends on their flags.
    timers_.start();
    redraw();
    const auto redrawLater = [this] { redraw(); };
    observations_.push_back(dependencies_.configuration.observe([=](const auto&) { redrawLater(); }));
    observations_.push_back(dependencies_.colorInfo.observe([=](const auto&) { redrawLater(); }));
    observations_.push_back(dependencies_.itemCache.observeItemCache(redrawLater));
    // This dependency and the next may be absent; the view then does not follow those changes by
    // itself.
    if (dependencies_.observeDisplayConfigurations) {
        observations_.push_back(dependencies_.observeDisplayConfigurations(redrawLater));
    }
    if (dependencies_.observeImages) {
        observations_.push_back(dependencies_.observeImages([this] { redrawOnceCapturesChange(); }));
    }
    // The line is logged before `redraw()`, so it speaks of the area and the items as last drawn.
    // While items or the unavailable status are shown, the grace period's change is not logged.
    observations_.push_back(timers_.cacheGracePeriodActive.observe([this](bool active) {
        if (model_->itemArea() == ZelBarContentModel::ItemArea::emptySection) {
            log_.debug(model_->gracePeriodChangedMessage(active));
        }
        redraw();
    }));
    observations_.push_back(timers_.loadingTimedOut.observe([this](bool timedOut) {
        // An empty section logs the time-out too, although its text depends on the grace period
        // alone.
        switch (model_->itemArea()) {
        case ZelBarContentModel::ItemArea::emptySection:
            log_.debug(model_->emptySectionTimeOutChangedMessage(timedOut));
            break;
        case ZelBarContentModel::ItemArea::unavailable:
            log_.warning(ZelBarContentModel::unavailableTimeOutChangedMessage(timedOut));
            break;
        case ZelBarContentModel::ItemArea::arrangement: break;
        }
        redraw();
    }));
    onFrameChange(*this, [this](const Rect& frame) {
        // The frame is kept because `makeArrangement()` also calls `followBarWidth()`, for a new
        // scroll area and without a frame change to tell the width.
        frame_ = frame;
        followBarWidth();
    });
}

// The row scrolls, from its trailing end, only once the bar is as wide as its screen.
void ZelBarContentView::followBarWidth() {
    // Null while the bar shows a status, a grid or a column, which have no horizontal scrolling.
    if (!horizontalScrollArea_) return;
    const bool scrolls = model_->arrangement().scrollsHorizontally(frame_.width());
    horizontalScrollArea_->setHorizontalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    QScrollBar* bar = horizontalScrollArea_->horizontalScrollBar();
    // The maximum is the trailing end. A row that does not scroll goes back to 0, so that no
    // earlier offset hides its first items.
    bar->setValue(scrolls ? bar->maximum() : 0);
}

ZelBarContentView::~ZelBarContentView() = default;

// Reads each value afresh, so a model describes one moment; only the screen and the section stay
// as given at construction. It runs while `model_` is null, in `redraw()`, and so must not use it.
ZelBarContentModel::Inputs ZelBarContentView::readInputs() const {
    return {.screen = screen_,
            .section = section_,
            .menuBarHeightEstimate = dependencies_.menuBarHeightEstimate(screen_),
            .configuration = dependencies_.configuration.get(),
            .appearance = systemAppearance(dependencies_.host.effectiveAppearanceName()),
            .colorInfo = dependencies_.colorInfo.get(),
            .display = dependencies_.displayConfiguration(screen_.displayID),
            .itemCache = dependencies_.itemCache.currentItemCache(),
            .tooltipDelay = dependencies_.tooltipDelay(),
            .prefersAppIcon = dependencies_.prefersAppIcon()};
}

void ZelBarContentView::redraw() {
    // The old model is kept only to compare the item areas below.
    const std::unique_ptr<ZelBarContentModel> previous = std::move(model_);
    model_ = std::make_unique<ZelBarContentModel>(readInputs());
    // Noted for the comparison in `redrawOnceCapturesChange()`. The new model has to be in place,
    // as it names the items whose captures are read.
    drawnCaptures_ = sectionCaptures();
    // At the first drawing there is no bar yet, and the previous model is the constructor's own,
    // which would usually show no difference; the test of `bar_` makes the first status be logged
    // all the same.
    if (!bar_ || previous->itemArea() != model_->itemArea()) logStatusShown();
    replaceBar();
}

// A status view that comes into view, at first or in place of another or of the items, says so.
void ZelBarContentView::logStatusShown() const {
    switch (model_->itemArea()) {
    case ZelBarContentModel::ItemArea::emptySection:
        log_.debug(model_->emptySectionShownMessage(timers_.cacheGracePeriodActive.get()));
        break;
    case ZelBarContentModel::ItemArea::unavailable: log_.warning(ZelBarContentModel::unavailableShownMessage()); break;
    case ZelBarContentModel::ItemArea::arrangement: break;
    }
}

void ZelBarContentView::replaceBar() {
    QWidget* const old = bar_;
    // The indicator works on a scroll bar inside the old bar, so it goes first.
    scrollIndicator_.reset();
    // These pointers lead into the old bar. They are cleared before `makeItemArea()`, which sets
    // again just those the new content has, so none is left pointing at a deleted widget.
    horizontalScrollArea_ = nullptr;
    statusLabel_ = nullptr;
    checkPermissionsButton_ = nullptr;
    itemArea_ = makeItemArea();
    auto* content = new QWidget;
    auto* padded = new QHBoxLayout(content);
    const ZelBarContentModel::Padding padding = model_->itemsPadding();
    padded->setContentsMargins(ceiled(padding.horizontal), ceiled(padding.vertical), ceiled(padding.horizontal),
                               ceiled(padding.vertical));
    padded->addWidget(itemArea_);
    auto* container =
        new MenuBarItemContainer({dependencies_.configuration, dependencies_.activeSpace, dependencies_.host},
                                 ColorInfoAccessor::manual(model_->inputs().colorInfo), model_->tint(), content);
    const ResolvedVellBarAppearance& resolved = model_->resolvedAppearance();
    const std::optional<VellBarBorderShape> borderShape = model_->borderShape();
    QWidget* border =
        borderShape ? new ZelBarBorderStroke(*borderShape, qColorOf(resolved.borderColor), resolved.borderWidth)
                    : nullptr;
    bar_ = new ZelBarShapedBar(model_->clipShape(), container, border);
    // On a screen 1440 wide the bar may take 1430, as the outer padding of 5 on each side belongs
    // to the view, which may take all 1440.
    bar_->setMaximumWidth(ceiled(model_->maximumWidth() - 2 * ZelBarContentModel::kOuterPadding));
    setMaximumWidth(ceiled(model_->maximumWidth()));
    putBarInPlaceOf(old);
}

// The new bar is laid out and shown in the old one's place at once, as a layout would show it only on a later turn of
// the main loop: a frame drawn meanwhile would have no bar, and the desktop would show through. The old bar may be
// in the middle of an event of its own (the link's click), so it goes once that is over.
void ZelBarContentView::putBarInPlaceOf(QWidget* old) {
    // Out of the layout first, so that the view's fixed size is worked out from the new bar alone.
    if (old) layout()->removeWidget(old);
    layout()->addWidget(bar_);
    layout()->activate();
    bar_->show();
    if (!old) return;
    // Though out of the layout, the old bar is still a child of the view until it is deleted, and
    // would go on being drawn.
    old->hide();
    old->deleteLater();
}

QWidget* ZelBarContentView::makeItemArea() {
    // The flags are read now and are not part of the model, which is why the timers' observers
    // have to redraw for the text to change.
    const std::optional<ZelBarContentModel::Status> status =
        model_->status({timers_.cacheGracePeriodActive.get(), timers_.loadingTimedOut.get()});
    QWidget* area = status ? makeStatusView(*status) : makeArrangement();
    area->setFixedHeight(ceiled(model_->itemAreaHeight()));
    return area;
}

QWidget* ZelBarContentView::makeStatusView(const ZelBarContentModel::Status& status) {
    auto* view = new QWidget;
    auto* row = new QHBoxLayout(view);
    const int side = static_cast<int>(ZelBarContentModel::kStatusSidePadding);
    row->setContentsMargins(side, 0, side, 0);
    row->setAlignment(Qt::AlignCenter);
    // The length is passed along because a `string_view` need not end in a null character.
    statusLabel_ = new QLabel(QString::fromUtf8(status.text.data(), static_cast<qsizetype>(status.text.size())));
    row->addWidget(statusLabel_);
    if (status.offersCheckPermissions) {
        const std::string_view text = ZelBarContentModel::kCheckPermissionsText;
        auto* link = new QPushButton(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        // A flat button in the palette's link colour reads as a link but keeps a button's click
        // handling.
        QPalette palette = link->palette();
        palette.setColor(QPalette::ButtonText, palette.color(QPalette::Link));
        link->setPalette(palette);
        // With `view` as its context, the connection ends with this status view when the bar is
        // replaced.
        QObject::connect(link, &QPushButton::clicked, view, [this] { checkPermissions(); });
        checkPermissionsButton_ = link;
        row->addWidget(link);
    }
    return view;
}

// The fallback icon is handed over as a function, so it is looked up only if the choice asks for
// it. That function holds `item` by reference and is meant for this call alone. Both the widths in
// `makeRows()` and the item views get their pictures here, so the two agree.
std::optional<ZelBarItemPicture> ZelBarContentView::pictureOf(const MenuBarItem& item) const {
    return ZelBarItemPicture::choose(
        {.capture = dependencies_.image(item.tag),
         .fallbackIcon = [&] { return dependencies_.fallbackIcon(item); },
         .prefersAppIcon = model_->inputs().prefersAppIcon,
         .hasSymbol = hasSystemSymbol},
        item.displayName(dependencies_.workspace));
}

// One entry for each item, in the section's order, including those without a capture, so two lists
// can be compared place by place.
std::vector<std::optional<CapturedImage>> ZelBarContentView::sectionCaptures() const {
    std::vector<std::optional<CapturedImage>> captures;
    for (const MenuBarItem& item : model_->sectionItems()) captures.push_back(dependencies_.image(item.tag));
    return captures;
}

// The pictures change in several steps of one update (the stale ones dropped, the new ones stored), and often for
// items of other sections: the bar looks once the update is over, and draws anew only for a change of its own.
void ZelBarContentView::redrawOnceCapturesChange() {
    // One check waits at a time: three changes in the same turn of the main loop lead to a single
    // comparison.
    if (std::exchange(capturesCheckScheduled_, true)) return;
    // The timer is tied to `this`, so a check still waiting when the view is destroyed does not
    // run.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the comparison, so that a change arriving from here on schedules a check
        // of its own.
        capturesCheckScheduled_ = false;
        if (sectionCaptures() != drawnCaptures_) redraw();
    });
}

QWidget* ZelBarContentView::makeItemView(const MenuBarItem& item, const ZelBarItemArrangement& arrangement,
                                         const std::vector<double>& columnWidths, std::size_t index) {
    // An item without a picture gets an empty widget instead of being left out, so the items after
    // it keep their index and with it their column.
    std::optional<ZelBarItemPicture> picture = pictureOf(item);
    QWidget* view = picture ? new ZelBarItemView(ZelBarItemViewModel(std::move(*picture), item.displayName(dependencies_.workspace),
                                                                     model_->itemBarContext(),
                                                                     dependencies_.itemActions(item)),
                                                 dependencies_.screens)
                            : new QWidget;
    // The column widths are read only past this line. A caller may pass an empty list if the
    // arrangement does not frame its items to columns.
    if (!arrangement.framesItemsToColumns()) return view;
    auto* cell = new QWidget;
    auto* centred = new QHBoxLayout(cell);
    centred->setContentsMargins(0, 0, 0, 0);
    centred->setAlignment(Qt::AlignCenter);
    centred->addWidget(view);
    // The cell takes the width of its whole column, and the item stands centred in it, so items of
    // different widths line up from row to row.
    cell->setFixedWidth(ceiled(columnWidths[arrangement.cell(index).column]));
    return cell;
}

QWidget* ZelBarContentView::makeArrangement() {
    const ZelBarItemArrangement arrangement = model_->arrangement();
    // The horizontal layout and the grid share `makeRows()`, the first as a single row.
    QWidget* content = model_->inputs().display.zelBarLayout == ZelBarLayout::vertical ? makeColumn(arrangement)
                                                                                        : makeRows(arrangement);
    const bool horizontal = model_->inputs().display.zelBarLayout == ZelBarLayout::horizontal;
    QScrollArea* area = itemScrollArea(content, horizontal ? Qt::Horizontal : Qt::Vertical);
    // On a screen 1440 wide this is 1424: 10 go to the outer padding and 6 to the padding beside
    // the items.
    const int widest = ceiled(model_->maximumWidth() - 2 * ZelBarContentModel::kOuterPadding -
                              2 * model_->itemsPadding().horizontal);
    // Narrower content gets an area of just its own width, so the bar is no wider than its items
    // need.
    area->setFixedWidth(std::min(content->width(), widest));
    if (horizontal) {
        // Set before the call, as `followBarWidth()` returns at once without it.
        horizontalScrollArea_ = area;
        followBarWidth();
    }
    QScrollBar& bar = horizontal ? *area->horizontalScrollBar() : *area->verticalScrollBar();
    scrollIndicator_ = std::make_unique<TransientScrollIndicator>(bar);
    // The flag belongs to the view and outlives each bar, so the indicator flashes for the first
    // arrangement and not again after every redraw.
    if (!scrollIndicatorsFlashed_) {
        scrollIndicatorsFlashed_ = true;
        scrollIndicator_->flash();
    }
    return area;
}

QWidget* ZelBarContentView::makeColumn(const ZelBarItemArrangement& arrangement) {
    const std::vector<MenuBarItem>& items = model_->sectionItems();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    // Spacing is cut to whole points here, not rounded up as sizes are.
    column->setSpacing(static_cast<int>(arrangement.spacing()));
    for (std::size_t index = 0; index < items.size(); ++index) {
        // No column widths are passed, which relies on the vertical layout not framing its items
        // to columns.
        column->addWidget(makeItemView(items[index], arrangement, {}, index), 0, Qt::AlignHCenter);
    }
    return content;
}

// The one row of the horizontal layout, or the grid's rows with the last one's placeholders.
QWidget* ZelBarContentView::makeRows(const ZelBarItemArrangement& arrangement) {
    const std::vector<MenuBarItem>& items = model_->sectionItems();
    const double menuBarHeight = model_->inputs().menuBarHeightEstimate;
    // The widths are predicted from the pictures before any item view exists, as each cell needs
    // its column's final width. An item without a picture counts as a fixed share of the menu
    // bar's height.
    const std::vector<double> columnWidths = arrangement.gridColumnWidths([&](std::size_t index) {
        const std::optional<ZelBarItemPicture> picture = pictureOf(items[index]);
        return picture ? picture->predictedWidth(menuBarHeight) : ZelBarItemPicture::kIconShare * menuBarHeight;
    });
    const int rowHeight = ceiled(model_->contentHeight());
    // The loop below steps by this number, so it must not be 0. The horizontal layout puts all
    // items in one row, and the grid relies on `columns()` being at least 1.
    const std::size_t perRow = model_->inputs().display.zelBarLayout == ZelBarLayout::grid
                                   ? arrangement.columns()
                                   : std::max<std::size_t>(items.size(), 1);
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // Seven items in three columns make rows starting at 0, 3 and 6, the last with one item.
    for (std::size_t first = 0; first < items.size(); first += perRow) {
        auto* rowWidget = new QWidget;
        auto* row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(static_cast<int>(arrangement.spacing()));
        rowWidget->setFixedHeight(rowHeight);
        for (std::size_t index = first; index < std::min(items.size(), first + perRow); ++index) {
            row->addWidget(makeItemView(items[index], arrangement, columnWidths, index), 0, Qt::AlignVCenter);
        }
        // True for the last row only: with seven items by three, 6 + 3 reaches 7 while 3 + 3 does
        // not. Its placeholders have their columns' widths, without which the centred row would be
        // narrower and its items would slip out of their columns.
        if (first + perRow >= items.size()) {
            for (const std::size_t column : arrangement.placeholderColumns()) {
                auto* placeholder = new QWidget;
                placeholder->setFixedSize(ceiled(columnWidths[column]), rowHeight);
                row->addWidget(placeholder);
            }
        }
        rows->addWidget(rowWidget, 0, Qt::AlignHCenter);
    }
    return content;
}

}  // namespace vell
