/*
 * Lays the window's buttons and either its title or a toolbar in one row, over a background
 * painted here. An event filter on the window carries later title changes to the label. The
 * buttons stay the row's first item: setToolbar clears what follows them and fills the place anew.
 */
#include "Vell/Windowing/TitleBar.h"

#include "Vell/Windowing/WindowButtons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace vell {

namespace {

constexpr int kButtonsInset = WindowButtons::kInset;
constexpr int kUnifiedButtonsInset = 20;
// The gap between the buttons and the toolbar's first item.
constexpr int kToolbarGap = 16;

constexpr QColor kBottomLineColour{0, 0, 0, 38};

}  // namespace

TitleBar::TitleBar(QWidget& window)
    : QWidget(&window), window_(window), layout_(new QHBoxLayout(this)), buttons_(new WindowButtons(window, this)) {
    setObjectName("windowTitleBar");
    setFixedHeight(kHeight);
    layout_->setContentsMargins(kButtonsInset, 0, kButtonsInset, 0);
    layout_->setSpacing(WindowButtons::kSpacing);
    layout_->addWidget(buttons_, 0, Qt::AlignVCenter);
    title_ = new QLabel(this);
    title_->setObjectName("windowTitle");
    title_->setAlignment(Qt::AlignCenter);
    QFont font = title_->font();
    font.setBold(true);
    title_->setFont(font);
    // The title is centred in the bar, not in the room the buttons leave.
    layout_->addWidget(title_, 1);
    // The width is right before any layout has run, because WindowButtons fixes its size in its
    // constructor.
    layout_->addSpacing(buttons_->width());
    window_.installEventFilter(this);
    // The filter only hears of later changes, so the title the window has already is taken here.
    followWindow();
}

void TitleBar::setToolbar(QWidget* toolbar) {
    setFixedHeight(kUnifiedHeight);
    layout_->setContentsMargins(kUnifiedButtonsInset, 0, kUnifiedButtonsInset, 0);
    // Deleting a layout item leaves its widget alive: the label stays the bar's child, so it has
    // to be hidden, and followWindow may still set its text.
    title_->hide();
    while (QLayoutItem* item = layout_->takeAt(1)) delete item;
    // The layout puts its own spacing of 8 between the buttons and the toolbar; the spacer adds
    // the other 8 of the gap of 16.
    layout_->addSpacing(kToolbarGap - WindowButtons::kSpacing);
    layout_->addWidget(toolbar, 1, Qt::AlignVCenter);
}

bool TitleBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::WindowTitleChange) followWindow();
    return QWidget::eventFilter(watched, event);
}

void TitleBar::followWindow() { title_->setText(window_.windowTitle()); }

void TitleBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    // The line takes the last row inside the bar: y = 27 at a height of 28.
    painter.fillRect(QRect(0, height() - 1, width(), 1), kBottomLineColour);
}

}  // namespace vell
