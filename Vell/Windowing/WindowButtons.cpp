/*
 * Builds the three buttons from one table that gives each its command, name and colour. A click
 * goes to performWindowCommand, which sends the command to the window as an event; the buttons
 * themselves change nothing about the window. An event filter checks at each show which buttons
 * the window has, so flags or size limits changed in between count from the next show, or from a
 * call of followWindow.
 */
#include "Vell/Windowing/WindowButtons.h"

#include "Vell/Windowing/WindowCommands.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

#include <array>

namespace vell {

namespace {

// The buttons' colours are the same in the light and the dark appearance, as a Mac's are.
constexpr QColor kCloseColour{255, 95, 87};
constexpr QColor kMinimizeColour{254, 188, 46};
constexpr QColor kZoomColour{40, 200, 64};
constexpr QColor kMissingButtonColour{128, 128, 128, 90};

struct ButtonKind {
    WindowCommand command;
    const char* name;
    const char* accessibleName;
    QColor colour;
};

// The order is the order on screen, and an entry's index is also its button's index in buttons_,
// which followWindow relies on. An entry more or less needs the size of buttons_ changed with it.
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
        setFixedSize(WindowButtons::kDiameter, WindowButtons::kDiameter);
        // A click on a button leaves the keyboard focus with the widget that has it.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Being disabled is tested first, so grey wins over the pressed look; darker(120) divides
        // the brightness by 1.2.
        painter.setBrush(isEnabled() ? (isDown() ? colour_.darker(120) : colour_) : kMissingButtonColour);
        painter.drawEllipse(rect());
    }

private:
    const QColor colour_;
};

}  // namespace

WindowButtons::WindowButtons(QWidget& window, QWidget* parent) : QWidget(parent), window_(window) {
    setObjectName("windowButtons");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    for (std::size_t index = 0; index < kButtons.size(); ++index) {
        auto* button = new WindowButton(kButtons[index], this);
        // Copied for the lambda to hold, since the loop's index is gone when a click comes.
        const WindowCommand command = kButtons[index].command;
        connect(button, &QAbstractButton::clicked, this, [this, command] { performWindowCommand(window_, command); });
        layout->addWidget(button);
        buttons_[index] = button;
    }
    // Three discs of 12 and two gaps of 8 make 52 by 12. The size has to be fixed here, as
    // TitleBar reads the width right after construction.
    setFixedSize(layout->sizeHint());
    window_.installEventFilter(this);
    // Sets the buttons for a window that is showing already, whose Show event has passed.
    followWindow();
}

void WindowButtons::followWindow() {
    for (std::size_t index = 0; index < kButtons.size(); ++index) {
        buttons_[index]->setEnabled(hasButtonFor(window_, kButtons[index].command));
    }
}

bool WindowButtons::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Show) followWindow();
    return QWidget::eventFilter(watched, event);
}

}  // namespace vell
