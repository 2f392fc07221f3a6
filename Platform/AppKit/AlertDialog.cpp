#include "Platform/AppKit/AlertDialog.h"

#include "Platform/AppKit/MacButtonStyle.h"
#include "Platform/Bundle/Bundle.h"

#include <QCheckBox>
#include <QImage>
#include <QPixmap>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vell {

namespace {

// A Mac alert's measures: its width, and its application icon's side.
constexpr int kAlertWidth = 420;
constexpr int kAlertIconSide = 64;

QLabel* label(const std::string& text, const char* objectName, QWidget* parent) {
    auto* label = new QLabel(QString::fromStdString(text), parent);
    // What an alert says is shown as written, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    return label;
}

// The application's icon, as an alert shows it beside what it says; none when the bundle names no icon.
QLabel* applicationIcon(QWidget* parent) {
    const auto file = Bundle::main().iconFile();
    const QImage icon = file ? QImage(QString::fromStdString(file->string())) : QImage();
    if (icon.isNull()) return nullptr;
    auto* view = new QLabel(parent);
    view->setObjectName("alertIcon");
    view->setPixmap(QPixmap::fromImage(
        icon.scaled(kAlertIconSide, kAlertIconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    view->setFixedSize(kAlertIconSide, kAlertIconSide);
    return view;
}

}  // namespace

// As a Mac's alert: the application's icon, then the message in bold over the informative text, the suppression
// box and the buttons.
AlertDialog::AlertDialog(const Alert& alert, QWidget* parent) : QDialog(parent) {
    setObjectName("alert");
    setModal(true);
    // A sheet draws in its window's palette, and so in the window's appearance.
    setAttribute(Qt::WA_WindowPropagation);
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(20, 20, 20, 16);
    columns->setSpacing(16);
    if (QLabel* icon = applicationIcon(this)) columns->addWidget(icon, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout;
    layout->setSpacing(8);
    columns->addLayout(layout, 1);
    QLabel* message = label(alert.messageText, "alertMessage", this);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    layout->addWidget(message);
    QLabel* informative = label(alert.informativeText, "alertInformativeText", this);
    QFont small = informative->font();
    small.setPointSizeF(small.pointSizeF() * 11 / 13);
    informative->setFont(small);
    informative->setVisible(!alert.informativeText.empty());
    layout->addWidget(informative);
    if (alert.showsSuppressionButton) {
        suppressionButton_ = new QCheckBox(QString::fromStdString(alert.suppressionButtonTitle), this);
        suppressionButton_->setObjectName("alertSuppressionButton");
        suppressionButton_->setChecked(alert.isSuppressionButtonChecked);
        layout->addWidget(suppressionButton_);
    }
    // The first button stands rightmost, as the default, drawn as a Mac draws it.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const auto& titles = alert.buttonTitles();
    for (int index = static_cast<int>(titles.size()) - 1; index >= 0; --index) {
        auto* button = new QPushButton(QString::fromStdString(titles[index]), this);
        button->setObjectName(QStringLiteral("alertButton%1").arg(index + 1));
        // Return presses the default whichever button has the focus, and the focus never makes another the default.
        button->setAutoDefault(false);
        button->setDefault(index == 0);
        MacButtonStyle::apply(*button, alert.buttonRole(static_cast<std::size_t>(index)) == AlertButtonRole::destructive);
        connect(button, &QPushButton::clicked, this, [this, index] { done(kAlertFirstButtonReturn + index); });
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    // As wide as a Mac's alert, or wider where the buttons or the check box need it, so that no title is cut.
    setFixedWidth(std::max(kAlertWidth, columns->minimumSize().width()));
}

bool AlertDialog::isSuppressionButtonChecked() const {
    return suppressionButton_ && suppressionButton_->isChecked();
}

namespace {

ModalResponse responseOf(int result) { return result >= kAlertFirstButtonReturn ? result : kModalResponseStop; }

std::function<QPalette()>& standalonePalette() {
    // Never destroyed: an alert may still open while the process winds down.
    static auto* const palette = new std::function<QPalette()>;
    return *palette;
}

// An alert of no window, in the colours of the appearance the system has now.
void standingAlone(AlertDialog& dialog) {
    if (standalonePalette()) dialog.setPalette(standalonePalette()());
}

}  // namespace

void Alert::setStandalonePalette(std::function<QPalette()> palette) { standalonePalette() = std::move(palette); }

ModalResponse Alert::runModal() {
    AlertDialog dialog(*this);
    standingAlone(dialog);
    const int result = dialog.exec();
    if (showsSuppressionButton) isSuppressionButtonChecked = dialog.isSuppressionButtonChecked();
    return responseOf(result);
}

namespace {

// The dialog goes once answered, and the answer reaches `completion`.
AlertDialog* answeringDialog(AlertDialog* dialog, std::function<void(ModalResponse)> completion) {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [completion = std::move(completion)](int result) { completion(responseOf(result)); });
    return dialog;
}

}  // namespace

// Qt's open() makes a dialog modal to its parent alone.
void Alert::beginSheetModal(QWidget& window, std::function<void(ModalResponse)> completion) const {
    answeringDialog(new AlertDialog(*this, &window), std::move(completion))->open();
}

// Shown, not opened, so that it stays modal to the whole application.
void Alert::beginModal(std::function<void(ModalResponse)> completion) const {
    AlertDialog* dialog = answeringDialog(new AlertDialog(*this), std::move(completion));
    standingAlone(*dialog);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
}

}  // namespace vell
