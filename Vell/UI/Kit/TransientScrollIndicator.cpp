#include "Vell/UI/Kit/TransientScrollIndicator.h"

#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"

#include <QScrollBar>

namespace vell {

// Programmatic moves (setValue) trigger no action, so only the person's scrolling shows the bar.
TransientScrollIndicator::TransientScrollIndicator(QScrollBar& bar) : bar_(bar) {
    setShown(false);
    connect(&bar_, &QScrollBar::actionTriggered, this, [this] { flash(); });
    connect(&bar_, &QScrollBar::sliderReleased, this, [this] { flash(); });
}

void TransientScrollIndicator::flash() {
    requireMainActor();
    if (bar_.maximum() <= bar_.minimum()) return;
    setShown(true);
    idleTimer_ = startTask(RunLoop::main(), hideWhenIdle());
}

// The task is this indicator's: a newer flash or the indicator's end cancels it, and a cancelled wait hides nothing.
Task<void> TransientScrollIndicator::hideWhenIdle() {
    try {
        co_await sleep(kIdleDelay);
    } catch (const CancellationError&) {
        co_return;
    }
    if (!bar_.isSliderDown()) setShown(false);
}

// The bar itself, not the container the scroll area lays out and shows as needed, so its space stays.
void TransientScrollIndicator::setShown(bool shown) {
    isShown_ = shown;
    bar_.setVisible(shown);
}

}  // namespace vell
