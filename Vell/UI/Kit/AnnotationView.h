#pragma once

#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/SettingsDescriptionsVisible.h"
#include "Vell/UI/Kit/ZelMetrics.h"

#include <QColor>
#include <QFont>
#include <QWidget>

#include <optional>

class QLabel;

namespace vell {

// How an annotation sits under its control: leading, 2 points below it, in the kit's description font (when no
// font is given) and the secondary label colour.
struct AnnotationStyle {
    Qt::Alignment alignment = Qt::AlignLeading;
    int spacing = zelMetrics::kDescriptionSpacing;
    std::optional<QFont> font;
    QColor foreground = labelColors::secondary;
};

// A small description under a control (a toggle, a picker, a slider row), shown only while the settings'
// descriptions are visible (SettingsDescriptionsVisible.h): hidden, it takes no height and leaves no gap. The
// description wraps onto as many lines as it needs, never cut short, and the view spans its row at its own
// height. Main thread only.
class AnnotationView : public QWidget, public SettingsDescriptionsFollower {
public:
    // The view takes `parent` (the annotated control).
    AnnotationView(QWidget* annotated, const QString& description, AnnotationStyle style = {},
                   QWidget* parent = nullptr);

    QLabel* description() const { return description_; }
    bool isDescriptionShown() const;

    void settingsDescriptionsVisibilityChanged() override;

protected:
    bool event(QEvent* event) override;

private:
    QLabel* description_;
};

}  // namespace vell
