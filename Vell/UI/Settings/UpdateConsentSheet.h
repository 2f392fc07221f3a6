#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QPushButton;

namespace vell {

// The sheet that asks, once, whether the application checks for updates on its own ("updateConsentSheet", 380
// points wide): the question, the message naming the application, the ticked checkbox "Automatically download and
// install updates" ("updateConsentAutoDownload"), and "Don't Check" ("updateConsentDontCheck") beside the default
// "Check Automatically" ("updateConsentCheck"), which Return presses. Each presentation starts ticked and
// unanswered and lets one answer through, on the next turn of the main loop (AfterControlHandling.h): `onEnable`
// with the checkbox's value, or `onDisable`. Main thread only.
class UpdateConsentSheet final : public QWidget {
public:
    static constexpr int kWidth = 380;

    UpdateConsentSheet(std::function<void(bool autoDownload)> onEnable, std::function<void()> onDisable,
                       QWidget* parent = nullptr);

    // A new presentation: ticked, unanswered, the keys its own.
    void present();
    bool isProcessing() const { return isProcessing_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void answer(bool enable);

    const std::function<void(bool)> onEnable_;
    const std::function<void()> onDisable_;
    bool isProcessing_ = false;
    QCheckBox* autoDownload_;
    QPushButton* dontCheck_;
    QPushButton* check_;
};

}  // namespace vell
