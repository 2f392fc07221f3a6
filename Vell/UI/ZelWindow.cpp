#include "Vell/UI/ZelWindow.h"

#include "Vell/Foundation/BundleProperties.h"
#include "Vell/UI/LocalizedText.h"
#include "Vell/Windowing/WidgetWindowTraits.h"

#include <QVBoxLayout>

namespace vell {

ZelWindow::ZelWindow(ZelWindowIdentifier identifier, QWidget* content) : identifier_(identifier) {
    setObjectName(QString::fromUtf8(rawValue(identifier).data(), static_cast<int>(rawValue(identifier).size())));
    setWindowTitle(titleOf(identifier));
    addCollectionBehavior(*this, collectionBehaviors::moveToActiveSpace);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

QString titleOf(ZelWindowIdentifier identifier, const Bundle& bundle) {
    switch (identifier) {
    case ZelWindowIdentifier::settings:
        return localizedText(displayName(bundle));
    case ZelWindowIdentifier::permissions:
        return localizedText("Permissions");
    }
    return {};
}

}  // namespace vell
