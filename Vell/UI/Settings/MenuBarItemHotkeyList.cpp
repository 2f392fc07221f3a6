/*
 * Shows the per-item hotkeys as a collapsible grid and keeps it in step with its sources. Changes
 * to the item cache or the hotkeys rebuild all rows, while new captures only replace the pictures
 * in the labels already there. Opening or closing goes through setExpanded, which also tells the
 * image cache whether live pictures are wanted and starts or drops a forced capture. That flag
 * lives in the image cache, so hiding or destroying the list has to lower it.
 */
#include "Vell/UI/Settings/MenuBarItemHotkeyList.h"

#include "Platform/AppKit/QtImage.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Vell/Foundation/DefaultsKey.h"
#include "Vell/ImageCache/MenuBarItemImageCache.h"
#include "Vell/ItemManager/ItemCacheSource.h"
#include "Vell/UI/Kit/AppearanceSymbol.h"
#include "Vell/UI/Kit/HotkeyRecorder.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LabelColour.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelMetrics.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace vell {

namespace {

constexpr int kItemPlaceholderHeight = 18;

// The Minimum policy makes the text's size hint its least width, so the grid cannot squeeze a name
// or owner below its full length.
QLabel* itemHotkeyText(const std::string& text, const QFont& font, const QColor& color) {
    auto* label = new QLabel(QString::fromStdString(text));
    label->setFont(font);
    setLabelColour(*label, color);
    label->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    return label;
}

// The item's captured picture at its size in points, or the placeholder in the window's appearance.
void showItemHotkeyPicture(QLabel& picture, const MenuBarItemTag* tag, const MenuBarItemImageCache::ImageMap& images) {
    if (tag) {
        const std::optional<CapturedImage> captured = MenuBarItemImageCache::findImage(*tag, images);
        if (captured && captured->cgImage) {
            const QImage image = qImageOf(*captured->cgImage);
            // The capture is in pixels and the label wants points: 44 by 36 pixels at scale 2 give
            // 22 by 18. A scale of zero or less counts as 1, which avoids dividing by zero. The
            // casts drop fractions, so 45 pixels at scale 2 give 22.
            const double scale = captured->scale > 0 ? captured->scale : 1;
            showPicture(picture, QPixmap::fromImage(image.scaled(static_cast<int>(image.width() / scale),
                                                                 static_cast<int>(image.height() / scale),
                                                                 Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
            return;
        }
    }
    showSymbol(picture, "questionmark.square.dashed", kItemPlaceholderHeight);
}

}  // namespace

MenuBarItemHotkeyList::MenuBarItemHotkeyList(const Dependencies& dependencies, QWidget* parent)
    : QWidget(parent), dependencies_(dependencies) {
    setObjectName("itemHotkeyList");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    disclosure_ = new QToolButton(this);
    disclosure_->setObjectName("itemHotkeyListDisclosure");
    disclosure_->setText(localizedText("Open menu bar items"));
    disclosure_->setCheckable(true);
    disclosure_->setAutoRaise(true);
    disclosure_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    disclosure_->setArrowType(Qt::RightArrow);
    layout->addWidget(disclosure_, 0, Qt::AlignLeading);
    content_ = new QWidget(this);
    content_->setObjectName("itemHotkeyListContent");
    content_->setVisible(false);
    layout->addWidget(content_);
    // A click and a call to setExpanded end up in the same method, so the button, the content and
    // the image cache change together.
    connect(disclosure_, &QToolButton::toggled, this, [this](bool expanded) { setExpanded(expanded); });

    changes_.add(dependencies_.itemCache.observeItemCache([this] { rebuildRows(); }));
    // Only requested, not done at once as for the item cache: a rebuild discards the recorders,
    // and one of them may still be handling the key press that led here.
    changes_.add(dependencies_.itemHotkeys.observe([this](const auto&) { rowsUpdate_.request(); }));
    changes_.add(dependencies_.imageCache.images.observe([this] { showPictures(); }));
    // As when it is first shown: the flag follows the list, closed.
    if (dependencies_.imageCache.isItemHotkeyListExpanded() != isExpanded_) {
        dependencies_.imageCache.setItemHotkeyListExpanded(isExpanded_);
    }
    rebuildRows();
}

// The image cache outlives the list, so a flag left raised would keep pictures live for a list
// that no longer exists.
MenuBarItemHotkeyList::~MenuBarItemHotkeyList() { stopLivePictures(); }

void MenuBarItemHotkeyList::setExpanded(bool expanded) {
    requireMainActor();
    // Also ends the recursion: setChecked below emits toggled, which calls this method again with
    // the same value. That works only because isExpanded_ is assigned before the button is
    // touched.
    if (expanded == isExpanded_) return;
    isExpanded_ = expanded;
    if (disclosure_->isChecked() != expanded) disclosure_->setChecked(expanded);
    disclosure_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    content_->setVisible(expanded);
    // Compared with the cache's own flag, not with isExpanded_, since hideEvent may already have
    // lowered it.
    if (dependencies_.imageCache.isItemHotkeyListExpanded() != expanded) {
        dependencies_.imageCache.setItemHotkeyListExpanded(expanded);
    }
    rebuildRows();
    // Fresh pictures as soon as the list opens; closing it, or opening it again, ends a capture asked for before.
    forcedCapture_ = expanded ? startTask(mainExecutor(),
                                          dependencies_.imageCache.forceUpdateCache(
                                              {MenuBarSectionName::visible, MenuBarSectionName::hidden,
                                               MenuBarSectionName::alwaysHidden},
                                              std::nullopt),
                                          TaskPriority::userInitiated)
                              : TaskHandle<void>();
}

void MenuBarItemHotkeyList::hideEvent(QHideEvent* event) {
    stopLivePictures();
    QWidget::hideEvent(event);
}

void MenuBarItemHotkeyList::stopLivePictures() {
    if (dependencies_.imageCache.isItemHotkeyListExpanded()) dependencies_.imageCache.setItemHotkeyListExpanded(false);
}

void MenuBarItemHotkeyList::rebuildRows() {
    // The custom names are read from the defaults on each rebuild, and a change to them alone does
    // not cause one; a new name shows when the rows are next built.
    rows_ = buildItemHotkeyRows(dependencies_.itemCache.currentItemCache().storage, dependencies_.itemHotkeys.get(),
                                dependencies_.defaults.value(Defaults::rawValue(Defaults::Key::menuBarItemCustomNames)),
                                dependencies_.workspace);
    showRows();
}

void MenuBarItemHotkeyList::showRows() {
    // The pairs hold plain pointers to labels about to be discarded, so they go first; otherwise a
    // later showPictures could draw into a deleted label.
    pictures_.clear();
    for (QObject* child : content_->children()) {
        // Deferred deletion leaves the list of children unchanged while the loop walks it, and
        // spares a recorder whose own handler is still on the stack. A rebuild before the deletion
        // happens meets the same widgets again, which is harmless.
        if (auto* widget = qobject_cast<QWidget*>(child)) widget->deleteLater();
    }
    // Deleted at once, unlike the widgets: a widget takes no second layout while it still has one.
    delete content_->layout();
    auto* grid = new QGridLayout(content_);
    grid->setContentsMargins(0, zelMetrics::kRelatedSpacing, 0, 0);
    grid->setHorizontalSpacing(zelMetrics::kWideSpacing);
    grid->setVerticalSpacing(zelMetrics::kRowSpacing);
    if (rows_.empty()) {
        auto* empty = itemHotkeyText(localizedText("No menu bar items available").toStdString(), sharedFonts::body(),
                                     labelColors::secondary);
        empty->setObjectName("itemHotkeyListEmpty");
        grid->addWidget(empty, 0, 0, Qt::AlignLeading);
        return;
    }
    const MenuBarItemImageCache::ImageMap& images = dependencies_.imageCache.images.get();
    for (int index = 0; index < static_cast<int>(rows_.size()); ++index) {
        const MenuBarItemHotkeyRow& row = rows_[static_cast<std::size_t>(index)];
        auto* picture = new QLabel;
        picture->setObjectName("itemHotkeyPicture");
        showItemHotkeyPicture(*picture, row.item ? &row.item->tag : nullptr, images);
        // Only live rows are entered, as a picture is looked up by the item's tag. A row without
        // an item keeps its placeholder until the next rebuild.
        if (row.item) pictures_.emplace_back(row.item->tag, picture);
        grid->addWidget(picture, index, 0, Qt::AlignCenter);
        auto* name = itemHotkeyText(row.name, sharedFonts::body(),
                                    row.item ? labelColors::primary : labelColors::secondary);
        name->setObjectName("itemHotkeyName");
        grid->addWidget(name, index, 1);
        auto* bundle = itemHotkeyText(row.bundle, sharedFonts::callout(), labelColors::secondary);
        bundle->setObjectName("itemHotkeyBundle");
        grid->addWidget(bundle, index, 2);
        // Column 3 stays empty and takes all spare width through the stretch set below, which
        // pushes the recorders to the trailing edge in one line.
        grid->addWidget(new HotkeyRecorder(row.hotkey, nullptr, dependencies_.events, dependencies_.keyboard,
                                           dependencies_.sound), index, 4);
    }
    grid->setColumnStretch(3, 1);
}

void MenuBarItemHotkeyList::showPictures() {
    const MenuBarItemImageCache::ImageMap& images = dependencies_.imageCache.images.get();
    // The rows and their recorders stay as they are, so a new capture does not interrupt someone
    // recording a hotkey.
    for (const auto& [tag, picture] : pictures_) {
        showItemHotkeyPicture(*picture, &tag, images);
    }
}

}  // namespace vell
