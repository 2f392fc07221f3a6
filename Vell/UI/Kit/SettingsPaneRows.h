#pragma once

#include "Platform/Concurrency/SubscriptionSet.h"
#include "Vell/Settings/StoredSetting.h"

#include <QString>

#include <string_view>

class QCheckBox;
class QWidget;

namespace vell {

// The pieces the general panes build their rows from. Main thread only.

// The localized `format` with its one "%@" filled with the application's display name, read once per process.
QString appNamedText(std::string_view format);

// A switch titled `label` bound to `setting`: flipping it sets the setting, and it shows every later change of the
// setting, wherever made, for as long as `subscriptions` hold.
QCheckBox* makeSettingSwitch(const char* name, const QString& label, StoredSetting<bool>& setting,
                             SubscriptionSet& subscriptions);

// `control` with `description` below it, shown only while the
// settings' descriptions are (AnnotationView).
QWidget* described(QWidget* control, const QString& description);

}  // namespace vell
