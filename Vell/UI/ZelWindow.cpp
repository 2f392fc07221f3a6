#include "Vell/UI/ZelWindow.h"

#include "Vell/Windowing/WidgetWindowTraits.h"

#include <QVBoxLayout>

namespace vell {

ZelWindow::ZelWindow(ZelWindowIdentifier identifier, const std::string& title, QWidget* content)
    : identifier_(identifier) {
    setObjectName(QString::fromUtf8(rawValue(identifier).data(), static_cast<int>(rawValue(identifier).size())));
    setWindowTitle(QString::fromStdString(title));
    addCollectionBehavior(*this, collectionBehaviors::moveToActiveSpace);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

}  // namespace vell
