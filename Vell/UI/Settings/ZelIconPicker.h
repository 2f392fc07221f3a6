#pragma once

#include "Platform/Concurrency/SubscriptionSet.h"
#include "Vell/UI/Kit/AfterControlHandling.h"
#include "Vell/Vocabulary/ControlItemImageSet.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>

class QCheckBox;
class QVBoxLayout;

namespace vell {

class GeneralSettings;
class SecurityScopedResources;
class ZelMenu;
struct OpenPanelResult;

// The preview of `set` in the icon picker: its hidden picture as the control item would draw it (a custom picture
// a template as `customIsTemplate` says, tinted with `templateColor` when it is one), a custom picture fitted into
// 18 by 18 points; none when the picture does not convert. The image carries its device pixel ratio.
std::optional<QImage> zelIconPreview(const ControlItemImageSet& set, bool customIsTemplate, const QColor& templateColor);

// Chooses the application's own menu-bar icon: a menu titled with the current set ("zelIconMenu"), labelled with the
// application's name + " icon", offering the built-in sets in their order, the last custom set while there is one,
// a divider and "Choose image…", which opens the open panel for one image file; while the current set is custom,
// the switch "Custom icon uses dynamic appearance" ("customZelIconIsTemplate"). A chosen file becomes the custom set
// (ZelIconImport.h); a file that cannot is told in an alert titled with the error and "OK". Its state (the panel,
// the alert) lives as long as the widget. Main thread only.
class ZelIconPicker final : public QWidget {
public:
    ZelIconPicker(GeneralSettings& settings, SecurityScopedResources& fileAccess, QWidget* parent = nullptr);

    ZelMenu* menu() const { return menu_; }
    // Null while the current set is not custom.
    QCheckBox* templateSwitch() const { return templateSwitch_; }
    bool isImportingCustomZelIcon() const { return importPanel_ != nullptr; }
    bool isPresentingError() const { return presentedError_.has_value(); }

    // What "Choose image…" does: presents the open panel, whose end finishImport takes.
    void chooseImage();
    void finishImport(const OpenPanelResult& result);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void showCurrentIcon();
    void presentError(const std::string& description);

    GeneralSettings& settings_;
    SecurityScopedResources& fileAccess_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    ZelMenu* menu_ = nullptr;
    QCheckBox* templateSwitch_ = nullptr;
    QPointer<QWidget> importPanel_;
    // The description of the error the alert shows.
    std::optional<std::string> presentedError_;
    // The content's own menu or switch may be what asks for new content.
    ViewUpdateAfterHandling contentUpdate_{*this, [this] { rebuild(); }};
    SubscriptionSet subscriptions_;
    // Those of the content now shown, ended with it.
    SubscriptionSet contentSubscriptions_;
};

}  // namespace vell
