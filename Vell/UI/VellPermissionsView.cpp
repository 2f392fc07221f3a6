#include "Vell/UI/VellPermissionsView.h"

#include "Platform/AppKit/QtColor.h"
#include "Platform/AppKit/SystemSymbolImage.h"
#include "Vell/Settings/Permission.h"
#include "Vell/Settings/PermissionsManaging.h"
#include "Vell/UI/LocalizedText.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace vell {

namespace {

constexpr int kSymbolSide = 32;

void showGranted(QPushButton& grant, bool granted) {
    grant.setEnabled(!granted);
    grant.setText(granted ? localizedText("Granted") : localizedText("Grant"));
}

}  // namespace

VellPermissionsView::VellPermissionsView(PermissionsManaging& permissions, std::function<void()> onContinue,
                                         std::function<void()> onQuit, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(localizedText("Permissions"), this);
    heading->setObjectName("permissionsHeading");
    layout->addWidget(heading);
    const auto all = permissions.allPermissions();
    for (std::size_t index = 0; index < all.size(); ++index) layout->addWidget(makeRow(*all[index], static_cast<int>(index)));
    layout->addStretch();

    auto* buttons = new QHBoxLayout;
    if (onQuit) {
        auto* quit = new QPushButton(localizedText("Quit"), this);
        quit->setObjectName("permissionsQuitButton");
        connect(quit, &QPushButton::clicked, this, [onQuit = std::move(onQuit)] { onQuit(); });
        buttons->addWidget(quit);
    }
    buttons->addStretch();
    auto* continueButton = new QPushButton(localizedText("Continue"), this);
    continueButton->setObjectName("permissionsContinueButton");
    continueButton->setDefault(true);
    connect(continueButton, &QPushButton::clicked, this, [onContinue = std::move(onContinue)] { onContinue(); });
    buttons->addWidget(continueButton);
    layout->addLayout(buttons);
}

QWidget* VellPermissionsView::makeRow(Permission& permission, int index) {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("permissionRow%1").arg(index));
    auto* layout = new QHBoxLayout(row);

    auto* symbol = new QLabel(row);
    symbol->setPixmap(QPixmap::fromImage(systemSymbolImage(permission.iconName(), kSymbolSide, qColorOf(permission.iconColor()))));
    symbol->setFixedSize(kSymbolSide, kSymbolSide);
    layout->addWidget(symbol, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(QString::fromStdString(permission.title()), row);
    title->setObjectName(QStringLiteral("permissionTitle%1").arg(index));
    texts->addWidget(title);
    for (const std::string& detail : permission.details()) {
        auto* line = new QLabel(QStringLiteral("• ") + QString::fromStdString(detail), row);
        line->setWordWrap(true);
        texts->addWidget(line);
    }
    layout->addLayout(texts, 1);

    auto* grant = new QPushButton(row);
    grant->setObjectName(QStringLiteral("permissionGrantButton%1").arg(index));
    showGranted(*grant, permission.hasPermission());
    connect(grant, &QPushButton::clicked, row, [&permission] { permission.performRequest(); });
    // Changes arrive on the main loop; the observation ends with this view, before its buttons go.
    grantObservations_.push_back(
        permission.hasPermissionObservable().observe([grant](const bool& granted) { showGranted(*grant, granted); }));
    layout->addWidget(grant, 0, Qt::AlignTop);
    return row;
}

}  // namespace vell
