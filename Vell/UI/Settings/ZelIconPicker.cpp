/*
 * Builds the icon menu and the template switch from the settings, and replaces both when one of
 * three observed settings changes. A menu pick or a finished import only writes `zelIcon`; the
 * observer then requests a rebuild, which reads the settings afresh, so no caller updates the menu
 * after a write. An import runs from chooseImage through the panel's callback to finishImport,
 * which writes the new set or presents an error. A palette change redraws just the title's icon
 * and leaves the content in place.
 */
#include "Vell/UI/Settings/ZelIconPicker.h"

#include "Platform/AppKit/Alert.h"
#include "Platform/AppKit/OpenPanel.h"
#include "Platform/Graphics/NSImage.h"
#include "Vell/Foundation/ImageResizing.h"
#include "Vell/Foundation/StatusItemButtonImage.h"
#include "Vell/Settings/GeneralSettings.h"
#include "Vell/UI/Kit/AnnotationView.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SettingsPaneRows.h"
#include "Vell/UI/Kit/ZelMenu.h"
#include "Vell/UI/Settings/ZelIconImport.h"
#include "Vell/Vocabulary/ControlItemImageCoding.h"

#include <QCheckBox>
#include <QEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vell {

namespace {

constexpr Size kCustomPreviewSize{18, 18};
constexpr int kTemplateSwitchTrailingSpace = 50;

// SourceIn keeps the image's alpha and replaces its colour: with an opaque `color`, a
// half-transparent pixel becomes `color` at half opacity, so soft edges survive.
QImage tinted(QImage image, const QColor& color) {
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

// The set's display name, then its preview as the menu title's icon.
QString titleOf(const ControlItemImageSet& set) { return QString::fromStdString(localized(set.name)); }

}  // namespace

std::optional<QImage> zelIconPreview(const ControlItemImageSet& set, bool customIsTemplate, const QColor& templateColor) {
    std::shared_ptr<const NSImage> picture = set.hidden.nsImage(customIsTemplate);
    if (!picture) return std::nullopt;
    // A custom picture has whatever size the chosen file had, so it alone is resized; the built-in
    // sets keep their own size.
    if (set.name == ControlItemImageSet::Name::custom) picture = resized(picture, kCustomPreviewSize);
    const auto pixels = statusItemButtonImage(*picture);
    if (!pixels) return std::nullopt;
    QImage image(pixels->rgba.data(), pixels->width, pixels->height, pixels->width * 4, QImage::Format_RGBA8888);
    // The QImage above only borrows `pixels->rgba`, which ends with this function; the copy gives
    // the returned image memory of its own.
    image = image.copy();
    if (pixels->isTemplate) image = tinted(std::move(image), templateColor);
    image.setDevicePixelRatio(pixels->scale);
    return image;
}

ZelIconPicker::ZelIconPicker(GeneralSettings& settings, SecurityScopedResources& fileAccess, QWidget* parent)
    : QWidget(parent), settings_(settings), fileAccess_(fileAccess), layout_(new QVBoxLayout(this)) {
    setObjectName("zelIconPicker");
    layout_->setContentsMargins(0, 0, 0, 0);
    // The new value is ignored because rebuild reads the settings itself, so one generic handler
    // serves three settings of different types.
    const auto rebuildLater = [this](const auto&) { contentUpdate_.request(); };
    subscriptions_.add(settings_.zelIcon.observable().observe(rebuildLater));
    subscriptions_.add(settings_.lastCustomZelIcon.observe(rebuildLater));
    subscriptions_.add(settings_.customZelIconIsTemplate.observable().observe(rebuildLater));
    rebuild();
}

void ZelIconPicker::rebuild() {
    // The old switch's subscriptions end first, so it stops following the setting while it waits
    // to be deleted.
    contentSubscriptions_.cancelAll();
    if (content_) {
        // deleteLater frees the old content only once the event loop runs again; hiding it now
        // takes it out of the layout, so the old and new content do not stand one above the other
        // meanwhile.
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    layout_->addWidget(content_);

    // The action keeps its own copy of the set, because it runs long after the loop's reference
    // and the local custom set are gone.
    const auto entryFor = [&](const ControlItemImageSet& set) {
        return ZelMenuEntry{.title = localized(set.name), .action = [this, set] { settings_.zelIcon.set(set); }};
    };
    std::vector<ZelMenuEntry> entries;
    for (const ControlItemImageSet& set : ControlItemImageSet::userSelectableImageSets()) {
        entries.push_back(entryFor(set));
        // Only a set whose hidden picture is a symbol gets an image in its entry; the last custom
        // set, added below, is listed by title alone.
        if (const auto* symbol = std::get_if<ControlItemImage::Symbol>(&set.hidden.value)) {
            entries.back().image = SymbolImage{symbol->name, localized(set.name)};
        }
    }
    if (const auto custom = settings_.lastCustomZelIcon.get()) entries.push_back(entryFor(*custom));
    entries.push_back(ZelMenuEntry::divider());
    entries.push_back({.title = localizedText("Choose image…").toStdString(), .action = [this] { chooseImage(); }});

    const ControlItemImageSet current = settings_.zelIcon.get();
    menu_ = new ZelMenu(titleOf(current), appNamedText("%@ icon"), std::move(entries));
    menu_->setObjectName("zelIconMenu");
    showCurrentIcon();
    column->addWidget(described(menu_, localizedText("Choose a custom icon to show in the menu bar.")));

    // Cleared before the early return, because the old switch goes with the old content and
    // templateSwitch() would otherwise hand out a widget due for deletion.
    templateSwitch_ = nullptr;
    if (current.name != ControlItemImageSet::Name::custom) return;
    templateSwitch_ = makeSettingSwitch("customZelIconIsTemplate",
                                        localizedText("Custom icon uses dynamic appearance"),
                                        settings_.customZelIconIsTemplate, contentSubscriptions_);
    auto* annotated = new AnnotationView(
        templateSwitch_,
        localizedText("Display the icon as a monochrome image that dynamically adjusts to match the menu bar's "
                      "appearance. This setting removes all color from the icon, but ensures consistent rendering "
                      "with both light and dark backgrounds."));
    annotated->setContentsMargins(0, 0, kTemplateSwitchTrailingSpace, 0);
    column->addWidget(annotated);
}

void ZelIconPicker::chooseImage() {
    // One panel at a time: while the first is still there, a further call does nothing.
    if (importPanel_) return;
    OpenPanel panel;
    panel.allowedContentTypes = {kImageContentType};
    panel.allowsMultipleSelection = false;
    // The panel may end after this widget is gone; the QPointer is then null and the result is
    // dropped.
    QPointer<ZelIconPicker> picker(this);
    panel.beginSheetModal(*this, [picker](const OpenPanelResult& result) {
        if (picker) picker->finishImport(result);
    });
    // The panel is found by object name among this widget's children; when there is none, value(0)
    // gives null and isImportingCustomZelIcon() stays false.
    importPanel_ = findChildren<QWidget*>("openPanel").value(0);
}

void ZelIconPicker::finishImport(const OpenPanelResult& result) {
    // Cleared before the checks, so that a cancelled panel also lets the next chooseImage open
    // one.
    importPanel_ = nullptr;
    if (result.response != kModalResponseOK || result.urls.empty()) return;
    const std::filesystem::path& file = result.urls.front();
    if (!fileAccess_.startAccessing(file)) return;
    try {
        ControlItemImageSet set = readCustomZelIconSet(file);
        settings_.zelIcon.set(std::move(set));
        fileAccess_.stopAccessing(file);
    } catch (const ZelIconImportError& error) {
        // Access ends before the alert goes up, since the alert needs only the error's text and
        // not the file.
        fileAccess_.stopAccessing(file);
        presentError(error.what());
    }
}

void ZelIconPicker::presentError(const std::string& description) {
    // Stays set until the alert's callback resets it, which is the span isPresentingError()
    // reports.
    presentedError_ = description;
    Alert alert;
    alert.messageText = description;
    alert.addButton(localizedText("OK").toStdString());
    QPointer<ZelIconPicker> picker(this);
    alert.beginSheetModal(*this, [picker](ModalResponse) {
        if (picker) picker->presentedError_.reset();
    });
}

// A template icon takes the window's text colour, which differs between the appearances.
void ZelIconPicker::showCurrentIcon() {
    const auto preview = zelIconPreview(settings_.zelIcon.get(), settings_.customZelIconIsTemplate.get(),
                                        palette().color(QPalette::WindowText));
    if (!preview) return;
    menu_->button()->setIcon(QIcon(QPixmap::fromImage(*preview)));
    // Pixels divided by the device pixel ratio give points: a 36 by 36 pixel preview at ratio 2
    // asks for an 18 by 18 icon.
    menu_->button()->setIconSize((QSizeF(preview->size()) / preview->devicePixelRatio()).toSize());
}

void ZelIconPicker::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // `menu_` is null until the constructor's first rebuild, and a palette change before then has
    // no button to draw on.
    if (event->type() == QEvent::PaletteChange && menu_) showCurrentIcon();
}

}  // namespace vell
