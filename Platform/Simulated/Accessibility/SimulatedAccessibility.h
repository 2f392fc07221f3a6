#pragma once

#include "Platform/Accessibility/Accessibility.h"
#include "Platform/Concurrency/Clock.h"
#include "Platform/Simulated/Accessibility/SimulatedElement.h"
#include "Platform/Simulated/Accessibility/SimulatedObserverHub.h"
#include "Simulator/Link/Link.h"

#include <atomic>
#include <functional>
#include <memory>

namespace vell {

// The accessibility interface of the simulated Mac, reached through a link. The simulator answers at once;
// when it says that the application does not answer, the caller is held here for the messaging time-out, on
// the continuous clock (virtual in tests), as a real call would be.
class SimulatedAccessibility final : public Accessibility {
public:
    // The global time-out until one is set: six seconds, as on a Mac.
    static constexpr float kDefaultMessagingTimeout = 6;

    explicit SimulatedAccessibility(sim::Link& link);
    ~SimulatedAccessibility() override;
    SimulatedAccessibility(const SimulatedAccessibility&) = delete;
    SimulatedAccessibility& operator=(const SimulatedAccessibility&) = delete;

    AXUIElementRef createApplication(ProcessID pid) override;
    AXUIElementRef createSystemWide() override;

    // Attributes (SimulatedAccessibility+Attributes.cpp).
    AXErrorCode copyAttributeValue(const AXUIElementRef& element, std::string_view attribute, AXObject& value) override;
    AXErrorCode copyAttributeValues(const AXUIElementRef& element, std::string_view attribute, std::int64_t index,
                                    std::int64_t maxValues, AXObject& values) override;
    AXErrorCode getAttributeValueCount(const AXUIElementRef& element, std::string_view attribute,
                                       std::int64_t& count) override;
    AXErrorCode copyAttributeNames(const AXUIElementRef& element, std::vector<std::string>& names) override;
    AXErrorCode copyParameterizedAttributeNames(const AXUIElementRef& element, std::vector<std::string>& names) override;
    AXErrorCode copyParameterizedAttributeValue(const AXUIElementRef& element, std::string_view attribute,
                                                const AXObject& parameter, AXObject& value) override;
    AXErrorCode isAttributeSettable(const AXUIElementRef& element, std::string_view attribute, bool& settable) override;
    AXErrorCode setAttributeValue(const AXUIElementRef& element, std::string_view attribute,
                                  const AXObject& value) override;
    AXErrorCode copyMultipleAttributeValues(const AXUIElementRef& element, const std::vector<std::string>& attributes,
                                            std::uint32_t options, AXObject& values) override;

    // Actions (SimulatedAccessibility+Actions.cpp).
    AXErrorCode copyActionNames(const AXUIElementRef& element, std::vector<std::string>& names) override;
    AXErrorCode copyActionDescription(const AXUIElementRef& element, std::string_view action,
                                      AXObject& description) override;
    AXErrorCode performAction(const AXUIElementRef& element, std::string_view action) override;

    AXErrorCode getPid(const AXUIElementRef& element, ProcessID& pid) override;
    AXErrorCode copyElementAtPosition(const AXUIElementRef& element, float x, float y, AXUIElementRef& found) override;
    AXErrorCode setMessagingTimeout(const AXUIElementRef& element, float seconds) override;
    bool isProcessTrustedWithOptions(const AXObject::Dictionary& options) override;
    void postApplicationNotification(std::string_view notification, const AXObject::Dictionary& userInfo) override;

    // Observers (SimulatedAccessibility+Observers.cpp).
    AXErrorCode observerCreate(ProcessID pid, AXObserverCallback callback, AXObserverRef& observer) override;
    AXErrorCode observerCreateWithInfoCallback(ProcessID pid, AXObserverCallbackWithInfo callback,
                                               AXObserverRef& observer) override;
    AXErrorCode observerAddNotification(const AXObserverRef& observer, const AXUIElementRef& element,
                                        std::string_view notification) override;
    AXErrorCode observerRemoveNotification(const AXObserverRef& observer, const AXUIElementRef& element,
                                           std::string_view notification) override;
    void observerAddToRunLoop(const AXObserverRef& observer, RunLoop& loop) override;
    void observerRemoveFromRunLoop(const AXObserverRef& observer, RunLoop& loop) override;

private:
    struct Answer {
        AXErrorCode error = AXErrorCode::success;
        nlohmann::json result;
    };

    // Asks the simulator about the element (its token goes into the arguments as "element"); an application
    // that does not answer holds the caller for the element's time-out and then gives cannotComplete.
    Answer ask(const AXUIElementRef& element, std::string_view method, nlohmann::json args = nlohmann::json::object());
    Answer answerOf(const sim::Reply& reply, const SimulatedElement& element);
    static AXErrorCode errorOf(const sim::Reply& reply);
    Duration timeoutFor(const SimulatedElement& element) const;
    // Runs `decode` on a successful answer; an answer it cannot read gives illegalArgument.
    static AXErrorCode decoded(const Answer& answer, const std::function<void(const nlohmann::json&)>& decode);
    AXErrorCode createObserver(ProcessID pid, SimulatedObserver::Callback callback, AXObserverRef& observer);

    sim::Link& link_;
    std::atomic<float> globalTimeout_ = 0;
    std::shared_ptr<SimulatedObserverHub> observers_;
};

}  // namespace vell
