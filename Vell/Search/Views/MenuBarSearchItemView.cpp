/*
 * Lays out one item's row: its icon, then its name or a rename field, then its captured picture if
 * there is one. The choice between name and field is made once, in the constructor, so a row does
 * not switch between them later. During a rename the field and the model's edited name follow each
 * other, and an event filter turns Return and Escape into commit and discard. Both images are
 * asked of the content model.
 */
#include "Vell/Search/Views/MenuBarSearchItemView.h"

#include "Platform/AppKit/QtImage.h"
#include "Vell/Search/DisplayNameCache.h"
#include "Vell/Search/MenuBarSearchContentModel.h"
#include "Vell/Search/SearchPanelHost.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/MenuBarItemContainer.h"
#include "Vell/UI/Kit/ZelMetrics.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vell {

namespace {

constexpr int kSearchRowPadding = 6;
constexpr int kSearchImageHeight = 26;

// The icon of an item without an application icon: a small window in the accent colour.
class SearchPlaceholderIcon final : public QWidget {
public:
    SearchPlaceholderIcon() {
        setObjectName("placeholderIcon");
        setFixedSize(MenuBarSearchItemView::kIconSide, MenuBarSearchItemView::kIconSide);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame = QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5);
        QLinearGradient accent(frame.topLeft(), frame.bottomLeft());
        accent.setColorAt(0, QColor(64, 156, 255));
        accent.setColorAt(1, QColor(0, 110, 230));
        painter.setPen(QPen(labelColors::separator, 1));
        painter.setBrush(accent);
        // A pen is centred on its path, so moving the path half a unit inwards keeps the border of
        // width 1 within the frame.
        painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        // The symbol: a window whose top third is filled.
        const QRectF symbol = frame.adjusted(3, 4, -3, -4);
        painter.setPen(QPen(Qt::white, 1.2));
        // The accent gradient is still the brush; without clearing it the symbol would be filled
        // instead of outlined.
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(symbol, 1.5, 1.5);
        painter.fillRect(QRectF(symbol.left(), symbol.top(), symbol.width(), symbol.height() / 3), Qt::white);
    }
};

}  // namespace

MenuBarSearchItemView::MenuBarSearchItemView(MenuBarSearchContentModel& content, SearchPanelHost& host,
                                             MenuBarItem item, QWidget* parent)
    : QWidget(parent), content_(content), item_(std::move(item)) {
    setObjectName("searchItemRow");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kSearchRowPadding, kSearchRowPadding, kSearchRowPadding, kSearchRowPadding);
    layout->addWidget(makeIcon());
    // Only this branch makes a rename field and its connections. The lambda below holds the model
    // by reference, so the model must outlive the row.
    if (content_.isInRenameMode(item_)) {
        layout->setSpacing(zelMetrics::kControlSpacing);
        MenuBarSearchModel& model = content_.model();
        renameField_ = new QLineEdit(QString::fromStdString(model.editingName.get()));
        renameField_->setObjectName("renameField");
        renameField_->setFrame(false);
        // Seen when the field is emptied, the case in which a commit removes the custom name.
        renameField_->setPlaceholderText(QString::fromStdString(item_.derivedDisplayName(content_.workspace())));
        renameField_->installEventFilter(this);
        connect(renameField_, &QLineEdit::textEdited, this,
                [&model](const QString& text) { model.editingName.set(text.toStdString()); });
        // Equal text is left alone, since the user's own edit returns here and setText would move
        // the cursor to the end.
        bindings_.add(model.editingName.observe([field = renameField_](const std::string& name) {
            if (field->text().toStdString() != name) field->setText(QString::fromStdString(name));
        }));
        layout->addWidget(renameField_, 1);
    } else {
        auto* name = new QLabel(QString::fromStdString(DisplayNameCache::shared().cachedDisplayName(item_, content_.workspace())));
        name->setObjectName("itemName");
        // By default a label guesses the format, and a name that looks like HTML would be drawn as
        // rich text.
        name->setTextFormat(Qt::PlainText);
        layout->addWidget(name);
    }
    // The stretch pushes the picture to the right end of the row; an item without one adds nothing
    // after it.
    layout->addStretch(1);
    if (QWidget* image = makeCapturedImage(host)) layout->addWidget(image);
}

QWidget* MenuBarSearchItemView::makeIcon() const {
    const ImageRef icon = content_.rowImages(item_).icon;
    if (!icon) return new SearchPlaceholderIcon;
    auto* picture = new QLabel;
    picture->setObjectName("appIcon");
    picture->setFixedSize(kIconSide, kIconSide);
    // The proportions are kept, so an icon twice as wide as it is high fills the width and half
    // the height.
    picture->setPixmap(QPixmap::fromImage(
        qImageOf(*icon).scaled(kIconSide, kIconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    return picture;
}

// The picture as it stands in the menu bar, the item's width and 26 points high, over the colour of the bar under
// the panel, drawn again as the model's capture of it comes.
QWidget* MenuBarSearchItemView::makeCapturedImage(SearchPanelHost& host) const {
    const std::optional<CapturedImage> captured = content_.rowImages(item_).captured;
    if (!captured || !captured->cgImage) return nullptr;
    auto* picture = new QLabel;
    QImage image = qImageOf(*captured->cgImage);
    // Makes the pixel size count in points: at scale 2, a capture of 60 by 52 pixels is drawn 30
    // by 26.
    image.setDevicePixelRatio(captured->scale);
    picture->setPixmap(QPixmap::fromImage(image));
    picture->setAlignment(Qt::AlignCenter);
    // Rounded to the nearest whole point, so a width of 23.6 gives 24, where a bare cast would
    // give 23.
    const QSize size(static_cast<int>(std::lround(item_.bounds.width())), kSearchImageHeight);
    auto* container = new MenuBarItemContainer(host.itemContainerDependencies(content_.system()),
                                               ColorInfoAccessor::automatic(content_.model().averageColorInfo),
                                               std::nullopt, picture);
    container->setObjectName("capturedImage");
    container->setFixedSize(size);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(QPointF(), QSizeF(size)), kImageCornerRadius, kImageCornerRadius);
    // The mask clips the backdrop and the picture together. It works in whole pixels, hence the
    // outline's conversion to a polygon with integer corners.
    container->setMask(QRegion(outline.toFillPolygon().toPolygon()));
    return container;
}

// Return commits the name, Escape discards it; the field keeps them from the list and the panel.
bool MenuBarSearchItemView::eventFilter(QObject* watched, QEvent* event) {
    // Other events, and other keys below, go on to the field as usual; returning true stops a key
    // before the field sees it.
    if (watched != renameField_ || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Ending the edit makes the content view build its rows again, so nothing of this row is
        // used after the call. The same holds for the discard below.
        content_.commitRename();
        return true;
    }
    if (key == Qt::Key_Escape) {
        content_.discardRename();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace vell
