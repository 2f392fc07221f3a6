#include "Vell/Windowing/TitleBar.h"

#include "Vell/Windowing/WindowCommands.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <array>

namespace vell {

namespace {

constexpr int kButtonDiameter = 12;
constexpr int kButtonSpacing = 8;
constexpr int kButtonsInset = 8;
constexpr int kUnifiedButtonsInset = 20;
// The gap between the buttons and the toolbar's first item.
constexpr int kToolbarGap = 16;

// The buttons' colours are the same in the light and the dark appearance, as a Mac's are; a button the window lacks
// is a plain grey disc.
constexpr QColor kCloseColour{255, 95, 87};
constexpr QColor kMinimizeColour{254, 188, 46};
constexpr QColor kZoomColour{40, 200, 64};
constexpr QColor kMissingButtonColour{128, 128, 128, 90};
constexpr QColor kBottomLineColour{0, 0, 0, 38};

struct ButtonKind {
    WindowCommand command;
    const char* name;
    const char* accessibleName;
    QColor colour;
};

constexpr std::array<ButtonKind, 3> kButtons{{
    {WindowCommand::close, "windowCloseButton", "close button", kCloseColour},
    {WindowCommand::miniaturize, "windowMinimizeButton", "minimize button", kMinimizeColour},
    {WindowCommand::zoom, "windowZoomButton", "zoom button", kZoomColour},
}};

// One of the three: a coloured disc, grey while disabled.
class WindowButton final : public QAbstractButton {
public:
    WindowButton(const ButtonKind& kind, QWidget* parent) : QAbstractButton(parent), colour_(kind.colour) {
        setObjectName(kind.name);
        setAccessibleName(kind.accessibleName);
        setFixedSize(kButtonDiameter, kButtonDiameter);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isEnabled() ? (isDown() ? colour_.darker(120) : colour_) : kMissingButtonColour);
        painter.drawEllipse(rect());
    }

private:
    const QColor colour_;
};

}  // namespace

TitleBar::TitleBar(QWidget& window) : QWidget(&window), window_(window), layout_(new QHBoxLayout(this)) {
    setObjectName("windowTitleBar");
    setFixedHeight(kHeight);
    layout_->setContentsMargins(kButtonsInset, 0, kButtonsInset, 0);
    layout_->setSpacing(kButtonSpacing);
    for (std::size_t index = 0; index < kButtons.size(); ++index) {
        auto* button = new WindowButton(kButtons[index], this);
        const WindowCommand command = kButtons[index].command;
        connect(button, &QAbstractButton::clicked, this, [this, command] { performWindowCommand(window_, command); });
        layout_->addWidget(button, 0, Qt::AlignVCenter);
        buttons_[index] = button;
    }
    title_ = new QLabel(this);
    title_->setObjectName("windowTitle");
    title_->setAlignment(Qt::AlignCenter);
    QFont font = title_->font();
    font.setBold(true);
    title_->setFont(font);
    // The title is centred in the bar, not in the room the buttons leave.
    layout_->addWidget(title_, 1);
    layout_->addSpacing(kButtons.size() * (kButtonDiameter + kButtonSpacing));
    window_.installEventFilter(this);
    followWindow();
}

void TitleBar::setToolbar(QWidget* toolbar) {
    setFixedHeight(kUnifiedHeight);
    layout_->setContentsMargins(kUnifiedButtonsInset, 0, kUnifiedButtonsInset, 0);
    title_->hide();
    while (QLayoutItem* item = layout_->takeAt(kButtons.size())) delete item;
    layout_->addSpacing(kToolbarGap - kButtonSpacing);
    layout_->addWidget(toolbar, 1, Qt::AlignVCenter);
}

bool TitleBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::Show)) {
        followWindow();
    }
    return QWidget::eventFilter(watched, event);
}

// The title, and whether each button's command is the window's, as they are now.
void TitleBar::followWindow() {
    title_->setText(window_.windowTitle());
    for (std::size_t index = 0; index < kButtons.size(); ++index) {
        buttons_[index]->setEnabled(hasButtonFor(window_, kButtons[index].command));
    }
}

void TitleBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.fillRect(QRect(0, height() - 1, width(), 1), kBottomLineColour);
}

}  // namespace vell
