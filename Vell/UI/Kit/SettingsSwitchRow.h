#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Vell/Settings/StoredSetting.h"

#include <QWidget>

class QCheckBox;

namespace vell {

class AnnotationView;

// A settings switch: the label at the row's leading end and the switch at its trailing end, bound both ways to
// one option of a settings model, with its description under it in the panes' annotation form. The description
// may keep `trailingInset` points clear of the row's trailing edge. The option must outlive the row. Main thread
// only.
class SettingsSwitchRow : public QWidget {
public:
    SettingsSwitchRow(const QString& label, StoredSetting<bool>& setting, const QString& description,
                      int trailingInset = 0, QWidget* parent = nullptr);

    QCheckBox* toggle() const { return toggle_; }
    AnnotationView* annotation() const { return annotation_; }

private:
    QCheckBox* toggle_;
    AnnotationView* annotation_;
    Subscription followsSetting_;
};

}  // namespace vell
