#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Vell/UI/Kit/ZelSliderModel.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class QGraphicsOpacityEffect;
class QLabel;

namespace vell {

class Host;

// A settings slider: a 24-point glass bar, radius 10 with a 0.5-point separator border, whose accent-coloured fill
// shows the value (ZelSliderModel.h), without a knob; a tap anywhere sets the value there, and dragging, the wheel
// and the arrow keys (Home and End for the bounds) move it. Over it lies the label row: `valueLabel` at the
// leading end and, with `showsValue`, the value in the locale's number format then `unit` at the trailing end,
// 4 points apart, padded 8 points; the row never takes a click, which reaches the bar beneath. Reversed mirrors
// the bar, the fill and the row's places, never its texts. The value is set in the system font, whose digits all
// take one advance (its tests measure them), so its text keeps its width as the value changes. The label row
// eases with the person's reduce-motion option, which the host tells. The model, the host and the binding's owner
// must outlive the widget. Main thread only.
class ZelSlider : public QWidget {
public:
    static constexpr int kHeight = 24;

    struct Labels {
        QString valueLabel;
        bool showsValue = false;
        std::optional<QString> unit;
    };

    ZelSlider(ZelSliderModel& model, Labels labels, Host& host, QWidget* parent = nullptr);
    // A slider that keeps its model, for a caller that has no place of its own for it.
    ZelSlider(std::unique_ptr<ZelSliderModel> model, Labels labels, Host& host, QWidget* parent = nullptr);

    ZelSliderModel& model() const { return model_; }
    QWidget* labelRow() const { return labelRow_; }
    QLabel* valueLabel() const { return valueLabel_; }
    // Null without `showsValue`.
    QLabel* valueText() const { return valueText_; }
    QLabel* unitText() const { return unitText_; }
    // The label row's opacity as drawn now.
    double labelRowOpacity() const;

    // The value as the locale writes it.
    static QString formattedValue(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void changed();
    void followLabelFade();

    // The model, when the slider keeps it.
    std::unique_ptr<ZelSliderModel> ownedModel_;
    ZelSliderModel& model_;
    QWidget* labelRow_;
    QLabel* valueLabel_;
    QLabel* valueText_ = nullptr;
    QLabel* unitText_ = nullptr;
    QGraphicsOpacityEffect* labelOpacity_;
    QTimer fadeFrames_;
    Subscription reduceMotion_;
};

}  // namespace vell
