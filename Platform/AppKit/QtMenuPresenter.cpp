#include "Platform/AppKit/QtMenuPresenter.h"

#include "Platform/AppKit/MacMenuStyle.h"
#include "Platform/AppKit/Menu.h"
#include "Platform/AppKit/ShortcutText.h"
#include "Platform/AppKit/SystemSymbolImage.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace vell {

namespace {

constexpr int kSymbolSide = 32;

// Each modifier of a key equivalent and the name Qt knows it by, as Qt maps them on a Mac (Command to Ctrl, Control
// to Meta, Option to Alt).
struct KeyModifier {
    EventFlags flag;
    const char* qtName;
};
constexpr std::array<KeyModifier, 4> kKeyModifiers = {{
    {EventFlags::control, "Meta+"},
    {EventFlags::option, "Alt+"},
    {EventFlags::shift, "Shift+"},
    {EventFlags::command, "Ctrl+"},
}};

QKeySequence shortcutOf(const MenuItem& item) {
    if (item.keyEquivalent.empty()) return {};
    QString text;
    for (const KeyModifier& modifier : kKeyModifiers) {
        if (hasAny(item.keyEquivalentModifierMask, modifier.flag)) text += modifier.qtName;
    }
    return QKeySequence::fromString(text + QString::fromStdString(item.keyEquivalent), QKeySequence::PortableText);
}

// The item's title and, after a tab, its key equivalent as a Mac writes it ("⌘Q"): a menu draws what follows the
// tab as the shortcut, in place of the shortcut's own text ("Ctrl+Q" on this platform).
QString titleWithKeyEquivalent(const MenuItem& item) {
    const QString title = QString::fromStdString(item.title);
    if (item.keyEquivalent.empty()) return title;
    return title + '\t' + QString::fromStdString(shortcutText(item.keyEquivalentModifierMask, item.keyEquivalent));
}

// Tells when the Option key (Alt) goes down or up in a widget it watches.
class OptionKeyWatcher : public QObject {
public:
    explicit OptionKeyWatcher(std::function<void(bool held)> changed) : changed_(std::move(changed)) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Alt) return false;
        changed_(event->type() == QEvent::KeyPress);
        return true;
    }

private:
    std::function<void(bool)> changed_;
};

// The QMenu of one menu and its submenus, and which action stands for which item.
class MenuWidgets {
public:
    MenuWidgets(const Menu& menu, std::optional<QPalette> palette) : palette_(std::move(palette)) { fill(menu, root_); }

    QMenu& root() { return root_; }

    const MenuItem* itemOf(QAction* action) const {
        const auto found = items_.find(action);
        return found == items_.end() ? nullptr : found->second;
    }

private:
    void fill(const Menu& menu, QMenu& widget) {
        widget.setTitle(QString::fromStdString(menu.title));
        widget.setStyle(&MacMenuStyle::shared());
        if (palette_) widget.setPalette(*palette_);
        widget.installEventFilter(&optionKey_);
        const std::vector<const MenuItem*> shown = menu.itemsShown(false);
        const std::vector<const MenuItem*> shownWithOption = menu.itemsShown(true);
        for (std::size_t index = 0; index < shown.size(); ++index) {
            QAction* action = add(*shown[index], widget);
            if (shownWithOption[index] == shown[index]) continue;
            QAction* alternate = add(*shownWithOption[index], widget);
            alternate->setVisible(false);
            alternates_.emplace_back(action, alternate);
        }
    }

    QAction* add(const MenuItem& item, QMenu& widget) {
        if (item.isSeparatorItem) return widget.addSeparator();
        QAction* action = widget.addAction(titleWithKeyEquivalent(item));
        if (item.image) {
            const QImage symbol = systemSymbolImage(item.image->systemSymbolName, kSymbolSide, widget.palette().text().color());
            if (!symbol.isNull()) action->setIcon(QIcon(QPixmap::fromImage(symbol)));
        }
        action->setShortcut(shortcutOf(item));
        action->setShortcutVisibleInContextMenu(true);
        action->setCheckable(item.state != ControlStateValue::off);
        action->setChecked(item.state != ControlStateValue::off);
        action->setEnabled(item.isEnabled);
        if (item.submenu) {
            auto* submenu = new QMenu(&widget);
            fill(*item.submenu, *submenu);
            action->setMenu(submenu);
        } else if (!item.action.empty()) {
            items_.emplace(action, &item);
        }
        return action;
    }

    // Option held or let go: every alternate shows in place of its primary, or the other way round.
    void showAlternates(bool optionHeld) {
        for (const auto& [primary, alternate] : alternates_) {
            primary->setVisible(!optionHeld);
            alternate->setVisible(optionHeld);
        }
    }

    std::optional<QPalette> palette_;
    OptionKeyWatcher optionKey_{[this](bool held) { showAlternates(held); }};
    // Made after the watcher and gone before it, so that no widget outlives its filter.
    QMenu root_;
    std::map<QAction*, const MenuItem*> items_;
    std::vector<std::pair<QAction*, QAction*>> alternates_;
};

}  // namespace

const MenuItem* QtMenuPresenter::track(const Menu& menu, Point location) {
    MenuWidgets widgets(menu, palette_ ? std::optional<QPalette>(palette_()) : std::nullopt);
    QAction* chosen = widgets.root().exec(QPoint(static_cast<int>(location.x), static_cast<int>(location.y)));
    return chosen ? widgets.itemOf(chosen) : nullptr;
}

}  // namespace vell
