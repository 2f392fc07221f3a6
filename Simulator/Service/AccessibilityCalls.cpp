#include "Platform/Coding/ExactInteger.h"
#include "Simulator/Model/AccessibilityTree.h"
#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Protocol/Codec.h"
#include "Simulator/Service/AccessibilityObservers.h"
#include "Simulator/Service/CallTable.h"

#include <algorithm>

namespace vell::sim {

namespace accessibilityCalls = callNames::accessibility;

namespace {

using nlohmann::json;

Reply axReply(AXErrorCode code, json result = nullptr) {
    return {static_cast<std::int32_t>(code), {}, std::move(result)};
}

// The answer for a message to an application that has stopped answering: the caller's side waits out its
// messaging time-out before it reports cannotComplete.
Reply notAnswering() {
    return {static_cast<std::int32_t>(AXErrorCode::cannotComplete), "the application is not answering",
            {{"notAnswering", true}}};
}

AccessibilityElement elementArgument(const CallContext& call) { return call.args.at("element").get<AccessibilityElement>(); }

std::string textArgument(const CallContext& call, const char* name) { return call.args.at(name).get<std::string>(); }

// An element whose application has quit answers nothing, as one that has stopped answering.
bool isAnswering(const World& world, const AccessibilityElement& element) {
    if (element.kind == AccessibilityElementKind::systemWide) return true;
    const Process* owner = world.process(element.pid);
    return owner && !owner->unresponsive;
}

// Why a message to the element gets no answer now, if it does not: the element is gone (its application has
// quit, or what it stood for was removed), or its application has stopped answering.
std::optional<Reply> unreachable(const World& world, const AccessibilityElement& element) {
    if (!AccessibilityTree(world).exists(element)) return axReply(AXErrorCode::invalidUIElement);
    if (!isAnswering(world, element)) return notAnswering();
    return std::nullopt;
}

using ElementHandler = std::function<Reply(CallContext&, const AccessibilityElement&)>;

// A call that messages the element's application.
CallHandler messaging(ElementHandler handler) {
    return [handler = std::move(handler)](CallContext& call) {
        const AccessibilityElement element = elementArgument(call);
        if (auto refusal = unreachable(call.world, element)) return *refusal;
        return handler(call, element);
    };
}

struct AttributeRead {
    AXErrorCode error = AXErrorCode::success;
    AccessibilityValue value;
};

AttributeRead readAttribute(const World& world, const AccessibilityElement& element, std::string_view name) {
    const auto attribute = AccessibilityTree(world).attribute(element, name);
    if (!attribute) return {AXErrorCode::attributeUnsupported, {}};
    if (!attribute->value) return {AXErrorCode::noValue, {}};
    return {AXErrorCode::success, *attribute->value};
}

// A slice of a list attribute. Asking for nothing from the start of an attribute that is not a list is how
// callers find out whether the element has it, so that answers an empty list.
Reply attributeSlice(const AttributeRead& read, std::int64_t index, std::int64_t maxValues) {
    if (read.error != AXErrorCode::success) return axReply(read.error);
    const auto* list = read.value.as<AccessibilityValue::List>();
    if (!list) return index == 0 && maxValues == 0 ? Reply::success(json::array()) : axReply(AXErrorCode::illegalArgument);
    const auto size = static_cast<std::int64_t>(list->size());
    if (index < 0 || maxValues < 0 || index > size) return axReply(AXErrorCode::illegalArgument);
    const auto end = index + std::min(maxValues, size - index);
    return Reply::success(json(AccessibilityValue::List(list->begin() + index, list->begin() + end)));
}

// The batch form: each name's value, or the error of the name that could not be read.
json multipleValues(const World& world, const AccessibilityElement& element, const std::vector<std::string>& names) {
    json values = json::array();
    for (const std::string& name : names) {
        const AttributeRead read = readAttribute(world, element, name);
        values.push_back(read.error == AXErrorCode::success ? json(read.value) : json(AccessibilityValue(AXErrorValue{read.error})));
    }
    return values;
}

// A hit test on the system-wide element searches the whole screen; on any other element, its application's
// elements. The application found is the one messaged.
Reply elementAtPosition(CallContext& call) {
    const AccessibilityElement element = elementArgument(call);
    if (auto refusal = unreachable(call.world, element)) return *refusal;
    const auto found = AccessibilityTree(call.world).elementAt(codec::decodePoint(call.args.at("point")));
    const bool searchesEverything = element.kind == AccessibilityElementKind::systemWide;
    if (!found || (!searchesEverything && found->pid != element.pid)) return axReply(AXErrorCode::noValue);
    if (!isAnswering(call.world, *found)) return notAnswering();
    return Reply::success(*found);
}

AccessibilityObservers& observersOf(CallContext& call) {
    if (!call.session.accessibilityObservers) {
        call.session.accessibilityObservers = std::make_shared<AccessibilityObservers>(call.world, call.session.push);
    }
    return *call.session.accessibilityObservers;
}

using Registering = AXErrorCode (AccessibilityObservers::*)(std::uint64_t, const AccessibilityElement&, const std::string&);

// Adding and removing a registration: the observer must be this session's, the element reachable and of the
// observer's process.
CallHandler registration(Registering change) {
    return [change](CallContext& call) {
        AccessibilityObservers& observers = observersOf(call);
        const auto observer = requireExactInteger<std::uint64_t>(call.args.at("observer"));
        const auto pid = observers.processOf(observer);
        if (!pid) return axReply(AXErrorCode::invalidUIElementObserver);
        const AccessibilityElement element = elementArgument(call);
        if (auto refusal = unreachable(call.world, element)) return *refusal;
        if (element.pid != *pid) return axReply(AXErrorCode::illegalArgument);
        return axReply((observers.*change)(observer, element, textArgument(call, "notification")));
    };
}

void addAttributeCalls(CallTable& table) {
    table[accessibilityCalls::attributeValue] = messaging([](CallContext& call, const AccessibilityElement& element) {
        const AttributeRead read = readAttribute(call.world, element, textArgument(call, "attribute"));
        return read.error == AXErrorCode::success ? Reply::success(read.value) : axReply(read.error);
    });
    table[accessibilityCalls::attributeValues] = messaging([](CallContext& call, const AccessibilityElement& element) {
        return attributeSlice(readAttribute(call.world, element, textArgument(call, "attribute")),
                              requireExactInteger<std::int64_t>(call.args.at("index")), requireExactInteger<std::int64_t>(call.args.at("maxValues")));
    });
    table[accessibilityCalls::attributeValueCount] = messaging([](CallContext& call, const AccessibilityElement& element) {
        const AttributeRead read = readAttribute(call.world, element, textArgument(call, "attribute"));
        if (read.error != AXErrorCode::success) return axReply(read.error);
        const auto* list = read.value.as<AccessibilityValue::List>();
        return list ? Reply::success(list->size()) : axReply(AXErrorCode::illegalArgument);
    });
    table[accessibilityCalls::attributeNames] = messaging([](CallContext& call, const AccessibilityElement& element) {
        json names = json::array();
        for (const auto& attribute : AccessibilityTree(call.world).attributes(element)) names.push_back(attribute.name);
        return Reply::success(names);
    });
    // No element of the simulated Mac takes parameters.
    table[accessibilityCalls::parameterizedAttributeNames] =
        messaging([](CallContext&, const AccessibilityElement&) { return Reply::success(json::array()); });
    table[accessibilityCalls::parameterizedAttributeValue] = messaging(
        [](CallContext&, const AccessibilityElement&) { return axReply(AXErrorCode::attributeUnsupported); });
    table[accessibilityCalls::isAttributeSettable] = messaging([](CallContext& call, const AccessibilityElement& element) {
        const auto attribute = AccessibilityTree(call.world).attribute(element, textArgument(call, "attribute"));
        return attribute ? Reply::success(attribute->settable) : axReply(AXErrorCode::attributeUnsupported);
    });
    table[accessibilityCalls::setAttributeValue] = messaging([](CallContext& call, const AccessibilityElement& element) {
        const auto value = call.args.at("value").get<AccessibilityValue>();
        return axReply(call.world.setAccessibilityAttribute(element, textArgument(call, "attribute"), value));
    });
    table[accessibilityCalls::multipleAttributeValues] = messaging([](CallContext& call, const AccessibilityElement& element) {
        return Reply::success(multipleValues(call.world, element, call.args.at("attributes").get<std::vector<std::string>>()));
    });
}

void addActionCalls(CallTable& table) {
    table[accessibilityCalls::actionNames] = messaging([](CallContext& call, const AccessibilityElement& element) {
        return Reply::success(AccessibilityTree(call.world).actionNames(element));
    });
    table[accessibilityCalls::actionDescription] = messaging([](CallContext& call, const AccessibilityElement& element) {
        const std::string action = textArgument(call, "action");
        const auto actions = AccessibilityTree(call.world).actionNames(element);
        if (std::find(actions.begin(), actions.end(), action) == actions.end()) return axReply(AXErrorCode::actionUnsupported);
        return Reply::success(AccessibilityTree::actionDescription(action));
    });
    table[accessibilityCalls::performAction] = messaging([](CallContext& call, const AccessibilityElement& element) {
        return axReply(call.world.performAccessibilityAction(element, textArgument(call, "action")));
    });
}

// The element's process and its messaging time-out are known without asking the application.
void addElementCalls(CallTable& table) {
    table[accessibilityCalls::pid] = [](CallContext& call) {
        const AccessibilityElement element = elementArgument(call);
        if (!AccessibilityTree(call.world).exists(element)) return axReply(AXErrorCode::invalidUIElement);
        return Reply::success(element.pid);
    };
    table[accessibilityCalls::setMessagingTimeout] = [](CallContext& call) {
        const bool exists = AccessibilityTree(call.world).exists(elementArgument(call));
        return axReply(exists ? AXErrorCode::success : AXErrorCode::invalidUIElement);
    };
    table[accessibilityCalls::elementAtPosition] = elementAtPosition;
}

void addObserverCalls(CallTable& table) {
    table[accessibilityCalls::createObserver] = [](CallContext& call) {
        const Pid pid = requireExactInteger<Pid>(call.args.at("pid"));
        if (!call.world.process(pid)) return axReply(AXErrorCode::invalidUIElement);
        return Reply::success(observersOf(call).create(pid));
    };
    table[accessibilityCalls::removeObserver] = [](CallContext& call) {
        observersOf(call).remove(requireExactInteger<std::uint64_t>(call.args.at("observer")));
        return Reply::success();
    };
    table[accessibilityCalls::addNotification] = registration(&AccessibilityObservers::add);
    table[accessibilityCalls::removeNotification] = registration(&AccessibilityObservers::removeRegistration);
}

// Trust belongs to the calling process; a connection that is not a process is never trusted.
void addTrustCalls(CallTable& table) {
    table[accessibilityCalls::isProcessTrusted] = [](CallContext& call) {
        if (!call.session.process) return Reply::success(false);
        return Reply::success(call.world.checkAccessibilityTrust(*call.session.process, call.args.value("prompt", false)));
    };
    // What an application posts of its own object reaches assistive applications; the world keeps it for tests.
    table[accessibilityCalls::postApplicationNotification] = [](CallContext& call) {
        call.world.postApplicationAccessibilityNotification(
            {call.process(), call.args.at("notification").get<std::string>(), call.args.value("info", nlohmann::json())});
        return Reply::success();
    };
}

}  // namespace

void addAccessibilityCalls(CallTable& table) {
    addAttributeCalls(table);
    addActionCalls(table);
    addElementCalls(table);
    addObserverCalls(table);
    addTrustCalls(table);
}

}  // namespace vell::sim
