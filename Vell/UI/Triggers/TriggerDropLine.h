#pragma once

#include <QWidget>

namespace vell {

// The line a trigger row shows above or below its card where a dragged trigger would land: an orange capsule 3
// high, inset by 12 on both sides, with an orange glow.
class TriggerDropLine final : public QWidget {
public:
    explicit TriggerDropLine(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vell
