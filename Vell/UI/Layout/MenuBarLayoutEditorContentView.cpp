/*
 * Stacks a title, a pane supplied by the caller and a footer with one button, and routes the
 * Return key between that button and the text fields. A shortcut covering the whole view clicks
 * the button, which runs the caller's action. Before a shortcut fires, Qt offers the key as a
 * ShortcutOverride event, and event() claims it there when a line edit has the focus.
 */
#include "Vell/UI/Layout/MenuBarLayoutEditorContentView.h"

#include "Platform/AppKit/MacButtonStyle.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelMetrics.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <utility>

namespace vell {

namespace {

// Above and below the editor's title.
constexpr int kTitlePadding = 14;

// Qt reports the main Return key and the keypad's Enter as two different keys.
bool isReturn(const QKeyEvent& key) { return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter; }

}  // namespace

MenuBarLayoutEditorContentView::MenuBarLayoutEditorContentView(QWidget* pane, std::function<void()> onDone,
                                                               QWidget* parent)
    : QWidget(parent), pane_(pane) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* title = new QLabel(localizedText("Layout"), this);
    title->setObjectName("layoutEditorTitle");
    title->setFont(sharedFonts::weighted(sharedFonts::title2(), QFont::DemiBold));
    title->setAlignment(Qt::AlignCenter);
    title->setContentsMargins(zelMetrics::kWindowInset, kTitlePadding, zelMetrics::kWindowInset, kTitlePadding);
    layout->addWidget(title);

    auto* main = new QVBoxLayout;
    main->setContentsMargins(zelMetrics::kWindowInset, 0, zelMetrics::kWindowInset, 0);
    main->addWidget(pane_);
    // The stretch of 1 gives the pane the spare height; the title and the footer have none and
    // keep their own.
    layout->addLayout(main, 1);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(zelMetrics::kWindowInset, 0, zelMetrics::kWindowInset, zelMetrics::kWindowInset);
    auto* done = new QPushButton(localizedText("Done"), this);
    done->setObjectName("layoutEditorDone");
    done->setDefault(true);
    MacButtonStyle::apply(*done);
    done->setAutoDefault(true);
    // The action is moved into the connection, which keeps it for the button's life. An empty one
    // is allowed and makes the click do nothing.
    QObject::connect(done, &QPushButton::clicked, this, [onDone = std::move(onDone)] {
        if (onDone) onDone();
    });
    // Return presses Done wherever the focus is in the editor.
    auto* pressDone = new QShortcut(QKeySequence(Qt::Key_Return), this);
    // Limits the shortcut to focus on this view or a widget inside it, so Return elsewhere in the
    // window is left alone.
    pressDone->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(pressDone, &QShortcut::activated, done, &QPushButton::click);
    footer->addWidget(done);
    footer->addStretch();
    layout->addLayout(footer);
}

// A field's Return submits the field, as a text field takes it before the default button.
bool MenuBarLayoutEditorContentView::event(QEvent* event) {
    // An override that the focused widget doesn't accept travels up through its parents, which is
    // how it gets here. Accepting it makes Qt deliver an ordinary key press to the field instead
    // of firing the shortcut.
    if (event->type() == QEvent::ShortcutOverride && isReturn(*static_cast<QKeyEvent*>(event)) &&
        qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

}  // namespace vell
