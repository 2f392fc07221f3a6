#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Vell/UI/Tour/VellOnboardingTourModel.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace vell {

class Host;

// The feature tour over a clear window: the current slide's mockup (272 points high, cross-faded at each change),
// the page dots of the feature slides (hidden on the welcome slide), the slide's title and text, and the primary
// button, pressed by Return. Shown, it starts the current slide; hidden, its timers stop. The host must outlive
// it. Main thread only.
// Object names: "tourMockups", "tourPageDot<n>" (n from 1), "tourTitle", "tourDetail", "tourPrimaryButton".
class VellOnboardingTour : public QWidget {
public:
    VellOnboardingTour(Host& host, std::function<void()> onFinish, QWidget* parent = nullptr);

    VellOnboardingTourModel& model() { return model_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeMockups(Host& host);
    QWidget* makePageDots();
    void showSlide(int index);

    VellOnboardingTourModel model_;
    QWidget* background_;
    QStackedWidget* mockups_ = nullptr;
    QWidget* pageDots_ = nullptr;
    std::vector<QPushButton*> dots_;
    QLabel* title_ = nullptr;
    QLabel* detail_ = nullptr;
    QPushButton* primaryButton_ = nullptr;
    std::vector<Subscription> observations_;
};

}  // namespace vell
