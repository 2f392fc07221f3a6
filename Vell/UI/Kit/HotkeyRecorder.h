#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Vell/UI/Kit/HotkeyRecorderModel.h"

#include <QAbstractButton>
#include <QWidget>

#include <memory>

namespace vell {

// One half of the recorder's glass button: the leading one rounded (radius 6) on its left corners and showing a
// title, the trailing one a square rounded on its right corners and showing a system symbol inset by its padding.
// Filled in the stronger style when exactly one of pressed and highlighted holds, so that pressing a highlighted
// segment returns it to the weaker one.
class HotkeyRecorderSegment : public QAbstractButton {
public:
    enum class Segment { leading, trailing };

    static constexpr double kCornerRadius = 6;

    HotkeyRecorderSegment(Segment segment, QWidget* parent);

    Segment segment() const { return segment_; }
    void setHighlighted(bool isHighlighted);
    bool isHighlighted() const { return isHighlighted_; }
    // The trailing segment's symbol and its inset on every edge.
    void setSymbol(const char* name, double padding);
    const char* symbol() const { return symbol_; }
    double padding() const { return padding_; }
    bool isStronglyFilled() const { return isDown() != isHighlighted_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const Segment segment_;
    bool isHighlighted_ = false;
    const char* symbol_ = nullptr;
    double padding_ = 0;
};

// The control that sets, changes or clears one global hotkey's combination (HotkeyRecorderModel.h): the caller's
// label, then a 132 by 24 point two-segment button with a 1-point seam. The leading segment shows the combination
// ("Type Hotkey" while recording, "Record Hotkey" while the hotkey has none) and starts or stops recording; the
// trailing one cancels, clears or records. A combination that is not registered says so in its help text. A combination the system reserves opens the alert
// "Hotkey is reserved by macOS" on the control's window while recording goes on. The control owns its model, so
// that the control's end stops a recording; the hotkey lives on with its owner, and the event system, the
// keyboard and the alert sound must outlive the control. Main thread only.
class HotkeyRecorder : public QWidget {
public:
    static constexpr int kWidth = 132;
    static constexpr int kHeight = 24;
    static constexpr int kSeam = 1;

    HotkeyRecorder(std::shared_ptr<Hotkey> hotkey, QWidget* label, EventSystem& events, Keyboard& keyboard,
                   SystemSound& sound, QWidget* parent = nullptr);

    HotkeyRecorderModel& model() { return model_; }
    HotkeyRecorderSegment* leadingSegment() const { return leading_; }
    HotkeyRecorderSegment* trailingSegment() const { return trailing_; }

private:
    void refresh();
    void presentSystemReservedError();

    HotkeyRecorderModel model_;
    HotkeyRecorderSegment* leading_;
    HotkeyRecorderSegment* trailing_;
    bool isAlertShown_ = false;
    Subscription modelChanges_;
};

}  // namespace vell
