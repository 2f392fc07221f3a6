/*
 * Builds the layout editor as a column: a title, one bar for each section, and a footer with the
 * Done button. Everything is put together once in the constructor, and the bars then work from the
 * source, the dependencies and the mover handed to them. The button and the Return shortcut end in
 * the same click handler, which calls the caller's callback; closing the editor is left to that
 * callback.
 */
#include "Vell/UI/MenuBarLayoutEditorContentView.h"

#include "Vell/UI/LayoutBar.h"
#include "Vell/UI/LayoutBarItemSource.h"
#include "Vell/UI/LocalizedText.h"
#include "Vell/UI/SharedFonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <utility>

namespace vell {

namespace {

// The second-level title, semibold.
QFont editorTitleFont() { return sharedFonts::system(17, QFont::DemiBold); }

// The order here is the order of the bars from top to bottom. The always-hidden switch is read
// once, so changing it later does not add or remove a bar in an existing editor.
std::vector<MenuBarSectionName> editorSections(const LayoutBarItemSource& source) {
    std::vector<MenuBarSectionName> sections{MenuBarSectionName::visible, MenuBarSectionName::hidden};
    if (source.isAlwaysHiddenSectionEnabled()) sections.push_back(MenuBarSectionName::alwaysHidden);
    return sections;
}

}  // namespace

MenuBarLayoutEditorContentView::MenuBarLayoutEditorContentView(const LayoutBarItemSource& source,
                                                               MenuBarItemContainer::Dependencies containerDependencies,
                                                               LayoutBarViewMover& mover, std::function<void()> onDone,
                                                               QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* title = new QLabel(localizedText("Layout"), this);
    title->setObjectName("layoutEditorTitle");
    title->setFont(editorTitleFont());
    title->setAlignment(Qt::AlignCenter);
    title->setContentsMargins(20, 14, 20, 14);
    layout->addWidget(title);

    auto* pane = new QVBoxLayout;
    pane->setContentsMargins(20, 0, 20, 0);
    pane->setSpacing(12);
    for (const MenuBarSectionName section : editorSections(source)) {
        // The bars belong to this widget as their parent; the vector only refers to them, in
        // section order. The dependencies are passed without a move because the next bar needs
        // them too.
        bars_.push_back(new LayoutBar(source, section, containerDependencies, mover, this));
        pane->addWidget(bars_.back());
    }
    // Takes up spare height so that the bars stay together at the top.
    pane->addStretch();
    layout->addLayout(pane, 1);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(20, 0, 20, 20);
    auto* done = new QPushButton(localizedText("Done"), this);
    done->setObjectName("layoutEditorDone");
    done->setDefault(true);
    done->setAutoDefault(true);
    QObject::connect(done, &QPushButton::clicked, this, [onDone = std::move(onDone)] {
        // Calling an empty std::function would throw, so an editor made without a callback ignores
        // the press.
        if (onDone) onDone();
    });
    // Return presses Done wherever the focus is in the editor.
    auto* pressDone = new QShortcut(QKeySequence(Qt::Key_Return), this);
    // Limits the shortcut to focus on this widget or its children, so Return elsewhere in the
    // window is left alone.
    pressDone->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(pressDone, &QShortcut::activated, done, &QPushButton::click);
    footer->addWidget(done);
    // Placed after the button, the stretch keeps Done at the leading edge.
    footer->addStretch();
    layout->addLayout(footer);
}

}  // namespace vell
