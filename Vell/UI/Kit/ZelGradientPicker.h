#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Vell/UI/Kit/ZelGradientPickerModel.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;

namespace vell {

class ColorPanel;
class EventSystem;
class LocalEventMonitorModifier;
class ZelGradientPickerLook;

// The bar of a gradient picker, 200 by 24: the gradient in a rounded bar, a mark at its middle, and a capsule
// handle per stop, the selected one haloed in the accent colour and the last selected or dragged one on top
// (ZelGradientPickerModel.h says what each gesture does). A click on the bar adds a stop; a click on a handle,
// or Space for the handle last touched, selects it or clears the selection; a drag of 2 points or more moves a
// handle, snapping at the middle when slow unless Command is held (the modifier keys as the event system has
// them); a double click spreads the stops. A selected stop is edited in the shared colour panel, which opens,
// closed and reopened, for each new selection, bound to that stop alone; it shows an opacity control only with
// `supportsOpacity`. The panel closing, or the picker's window hiding, clears the selection. While a stop is
// selected Delete removes it and Escape clears the selection and closes the panel, but only for a key that goes
// to the picker's own window while no text field there has the keyboard: Backspace typed into the panel's or
// any other field reaches that field. Disabled, it is drawn at half opacity and takes no input. The model, the
// event system and the panel must outlive it. Main thread only.
class ZelGradientPickerBar : public QWidget {
public:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 24;
    static constexpr int kHandleWidth = 10;

    ZelGradientPickerBar(ZelGradientPickerModel& model, bool supportsOpacity, EventSystem& events, ColorPanel& panel,
                         QWidget* parent = nullptr);
    ~ZelGradientPickerBar() override;

    ZelGradientPickerModel& model() const { return model_; }
    // The centre of the handle of `index` in the bar's coordinates; none for a stale index.
    std::optional<QPointF> handleCentre(std::size_t index) const;

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Press {
        QPointF at;
        std::optional<std::size_t> handle;
        bool dragging = false;
        QPointF lastPoint;
        qint64 lastTime = 0;
        double velocity = 0;  // points a second, along the bar
    };

    std::optional<std::size_t> handleAt(QPointF point) const;
    // The handles from the lowest to the topmost.
    std::vector<std::size_t> handlesBottomUp() const;
    void selectionChanged(std::optional<std::size_t> from, std::optional<std::size_t> to);
    // Escape: the selection cleared and the panel closed.
    void cancelSelection();
    // Runs `action` for a key the picker takes, and answers whether the key goes on.
    bool takeKey(void (ZelGradientPickerBar::*action)());
    void deleteSelectedStop() { model_.deleteSelectedStop(); }
    void bindColorPanel();
    void watchWindow(QWidget* window);
    // Whether a key now goes to this picker's own window with no text entry holding the keyboard there.
    bool keyIsForThisPicker() const;

    ZelGradientPickerModel& model_;
    const bool supportsOpacity_;
    EventSystem& events_;
    ColorPanel& panel_;
    ZelGradientPickerLook* look_;
    std::optional<Press> press_;
    QPointer<QWidget> watchedWindow_;
    std::vector<Subscription> panelLink_;
    LocalEventMonitorModifier* deleteKey_;
    LocalEventMonitorModifier* escapeKey_;
};

// A titled settings row holding a gradient picker's bar: `label` at the leading end (none when empty), the bar at
// the trailing end.
class ZelGradientPicker : public QWidget {
public:
    ZelGradientPicker(ZelGradientPickerModel& model, bool supportsOpacity, EventSystem& events, ColorPanel& panel,
                      const QString& label, QWidget* parent = nullptr);

    ZelGradientPickerBar* bar() const { return bar_; }
    QLabel* title() const { return title_; }

private:
    ZelGradientPickerBar* bar_;
    QLabel* title_;
};

}  // namespace vell
