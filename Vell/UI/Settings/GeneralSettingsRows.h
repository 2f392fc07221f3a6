#pragma once

#include "Platform/Concurrency/SubscriptionSet.h"

#include <QWidget>

class QCheckBox;
class QPushButton;
class QVBoxLayout;

namespace vell {

class GeneralSettings;
class SecurityScopedResources;
class ZelIconPicker;

// The general settings' compact rows, shared by the General and the Simple mode panes, each bound straight to the
// settings. Main thread only.

// The switch "Automatically rehide" ("autoRehide").
class AutoRehideRow final : public QWidget {
public:
    explicit AutoRehideRow(GeneralSettings& settings, QWidget* parent = nullptr);

private:
    SubscriptionSet subscriptions_;
};

// "Show hidden items on": the toggle buttons "Click", "Hover" and "Scroll" ("showOnClickButton",
// "showOnHoverButton", "showOnScrollButton"), each with its tooltip whatever the descriptions, and the row's
// description.
class ShowHiddenItemsOnRow final : public QWidget {
public:
    explicit ShowHiddenItemsOnRow(GeneralSettings& settings, QWidget* parent = nullptr);

private:
    SubscriptionSet subscriptions_;
};

// The switch "Show <name> icon" ("showZelIcon") with its description and, only while the icon is shown, the icon
// picker, made afresh each time it shows.
class ShowZelIconRow final : public QWidget {
public:
    ShowZelIconRow(GeneralSettings& settings, SecurityScopedResources& fileAccess, QWidget* parent = nullptr);

    // Null while the icon is hidden.
    ZelIconPicker* picker() const { return picker_; }

private:
    void showPicker(bool shown);

    GeneralSettings& settings_;
    SecurityScopedResources& fileAccess_;
    QVBoxLayout* layout_;
    ZelIconPicker* picker_ = nullptr;
    SubscriptionSet subscriptions_;
};

}  // namespace vell
