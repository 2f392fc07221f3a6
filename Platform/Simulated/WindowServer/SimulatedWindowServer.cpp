/*
 * Carries window server calls over a link and publishes the window events pushed back. Reads go
 * through two helpers: resultOf drops the error and leaves its caller to choose a fallback, while
 * checkedCall keeps the error and refuses a result of the wrong shape. Setters hand the reply's
 * error number back as a CGError. Output parameters are written only after a successful reply. The
 * push handler added by the constructor stays until the destructor removes it.
 */
#include "Platform/Simulated/WindowServer/SimulatedWindowServer.h"

#include "Platform/Simulated/WindowServer/WindowEventPush.h"
#include "Simulator/Link/Framing.h"
#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Protocol/Codec.h"

#include <algorithm>

namespace vell {

namespace windowServerCalls = sim::callNames::windowServer;

namespace {

// An empty array passes. Entries may be signed or unsigned whole numbers, while a single 1.5 or
// string makes the whole list fail.
bool isNumberList(const PropertyList& value) {
    return value.is_array() && std::all_of(value.begin(), value.end(), [](const PropertyList& entry) {
               return entry.is_number_unsigned() || entry.is_number_integer();
           });
}

// Exactly four numbers are needed, whole or fractional, so that decodeRect is not handed a value
// of another shape.
bool isRect(const PropertyList& value) {
    return value.is_array() && value.size() == 4 &&
           std::all_of(value.begin(), value.end(), [](const PropertyList& entry) { return entry.is_number(); });
}

}  // namespace

// The event handler captures its own copy of the windowEvents_ pointer and not this, so sending an
// event does not touch the server object. windowEvents_ must be initialised before pushHandler_,
// since the capture reads it.
SimulatedWindowServer::SimulatedWindowServer(sim::Link& link)
    : link_(link),
      pushHandler_(link.addPushReader(
          sim::callNames::pushes::windowEvent,
          [](const nlohmann::json& push) { return std::optional(windowEventOfPush(push)); },
          [events = windowEvents_](WindowEvent event) { events->send(std::move(event)); })) {}

SimulatedWindowServer::~SimulatedWindowServer() { link_.removePushHandler(pushHandler_); }

// Suits calls whose caller needs no reason for a failure. A null result from a successful call is
// still a value here, so callers check the kind themselves.
std::optional<PropertyList> SimulatedWindowServer::resultOf(std::string_view method, nlohmann::json args) {
    sim::Reply reply = link_.call(method, std::move(args));
    if (!reply.ok()) return std::nullopt;
    return std::move(reply.result);
}

// An error in the reply passes through as it is; typeCheck marks a reply that succeeded but whose
// result isExpected refuses. The result is assigned only on success, so callers can then read it
// without checking its shape again.
template <typename Check>
CGError SimulatedWindowServer::checkedCall(std::string_view method, nlohmann::json args, Check&& isExpected,
                                           PropertyList& result) {
    sim::Reply reply = link_.call(method, std::move(args));
    if (!reply.ok()) return static_cast<CGError>(reply.error);
    if (!isExpected(reply.result)) return CGError::typeCheck;
    result = std::move(reply.result);
    return CGError::success;
}

// The error number is cast without translation, here and in the other setters, so the link has to
// answer with CGError's own values.
CGError SimulatedWindowServer::setConnectionProperty(std::string_view key, const PropertyList& value) {
    return static_cast<CGError>(link_.call(windowServerCalls::setConnectionProperty, {{"key", key}, {"value", value}}).error);
}

CGError SimulatedWindowServer::getActiveDisplayList(std::span<DisplayID> displays, std::uint32_t* count) {
    PropertyList list;
    const CGError error = checkedCall(windowServerCalls::activeDisplays, nlohmann::json::object(), isNumberList, list);
    if (error != CGError::success) return error;
    // With three displays, a span of two gets the first two and count 2. An empty span gets
    // nothing written and count 3, which lets a caller ask for the size first. The count pointer
    // may be null.
    const std::size_t filled = std::min(displays.size(), list.size());
    for (std::size_t index = 0; index < filled; ++index) displays[index] = list[index].get<DisplayID>();
    if (count) *count = static_cast<std::uint32_t>(displays.empty() ? list.size() : filled);
    return CGError::success;
}

// 0 is Core Graphics' null display and stands for a failed call or an answer that is not an
// unsigned number.
DisplayID SimulatedWindowServer::mainDisplayID() {
    const auto result = resultOf(windowServerCalls::mainDisplay);
    return result && result->is_number_unsigned() ? result->get<DisplayID>() : 0;
}

Rect SimulatedWindowServer::displayBounds(DisplayID display) {
    const auto result = resultOf(windowServerCalls::displayBounds, {{"display", display}});
    return result && isRect(*result) ? sim::codec::decodeRect(*result) : Rect{};
}

std::optional<std::string> SimulatedWindowServer::displayUUID(DisplayID display) {
    const auto result = resultOf(windowServerCalls::displayUUID, {{"display", display}});
    if (!result || !result->is_string()) return std::nullopt;
    return result->get<std::string>();
}

bool SimulatedWindowServer::displayIsInMirrorSet(DisplayID display) {
    const auto result = resultOf(windowServerCalls::displayIsInMirrorSet, {{"display", display}});
    return result && result->is_boolean() && result->get<bool>();
}

std::optional<std::string> SimulatedWindowServer::copyActiveMenuBarDisplayIdentifier() {
    const auto result = resultOf(windowServerCalls::activeMenuBarDisplayIdentifier);
    if (!result || !result->is_string()) return std::nullopt;
    return result->get<std::string>();
}

// A failed call or an answer that is no integer becomes CGError::failure, while any other status
// is the simulated Mac's own. The process is filled only for status 0 and is otherwise left as it
// was.
std::int32_t SimulatedWindowServer::getProcessForPID(ProcessID pid, ProcessSerialNumber& process) {
    const auto result = resultOf(windowServerCalls::processForPID, {{"pid", pid}});
    if (!result || !result->is_number_integer()) return static_cast<std::int32_t>(CGError::failure);
    const auto status = result->get<std::int32_t>();
    if (status == 0) process.pid = pid;
    return status;
}

// The Mac is asked by the pid stored in the process, so getProcessForPID or the like must have
// filled it first. A failed query reads as responsive.
bool SimulatedWindowServer::eventIsAppUnresponsive(const ProcessSerialNumber& process) {
    const auto result = resultOf(windowServerCalls::isAppUnresponsive, {{"pid", process.pid}});
    return result && result->is_boolean() && result->get<bool>();
}

CGError SimulatedWindowServer::eventSetAppIsUnresponsiveNotificationTimeout(double seconds) {
    return static_cast<CGError>(
        link_.call(windowServerCalls::setAppIsUnresponsiveNotificationTimeout, {{"seconds", seconds}}).error);
}

SpaceID SimulatedWindowServer::managedDisplayGetCurrentSpace(std::string_view displayIdentifier) {
    const auto result = resultOf(windowServerCalls::managedDisplayCurrentSpace, {{"display", displayIdentifier}});
    return result && result->is_number_unsigned() ? result->get<SpaceID>() : 0;
}

SpaceID SimulatedWindowServer::getActiveSpace() {
    const auto result = resultOf(windowServerCalls::activeSpace);
    return result && result->is_number_unsigned() ? result->get<SpaceID>() : 0;
}

// 0 is the fallback and may also be an answer, so it does not prove that the call worked.
int SimulatedWindowServer::spaceGetType(SpaceID space) {
    const auto result = resultOf(windowServerCalls::spaceType, {{"space", space}});
    return result && result->is_number_integer() ? result->get<int>() : 0;
}

// The traits travel in the same call that orders the window in, and the Mac answers with the id
// that the setters below take. 0 means no id came back, so it must not be used as a window.
WindowID SimulatedWindowServer::orderInWindow(std::string_view title, const Rect& bounds,
                                              const OwnWindowTraits& traits) {
    const auto result = resultOf(windowServerCalls::orderInWindow, {{"title", title},
                                                        {"bounds", sim::codec::encode(bounds)},
                                                        {"level", traits.level},
                                                        {"ignoresMouseEvents", traits.ignoresMouseEvents},
                                                        {"preventsActivation", traits.preventsActivation},
                                                        {"collectionBehavior", traits.collectionBehavior},
                                                        {"hasShadow", traits.hasShadow},
                                                        {"backgroundBlurRadius", traits.backgroundBlurRadius},
                                                        {"cornerRadius", traits.cornerRadius}});
    return result && result->is_number_unsigned() ? result->get<WindowID>() : 0;
}

void SimulatedWindowServer::orderOutWindow(WindowID window) { resultOf(windowServerCalls::orderOutWindow, {{"window", window}}); }

CGError SimulatedWindowServer::setWindowBounds(WindowID window, const Rect& bounds) {
    return static_cast<CGError>(
        link_.call(windowServerCalls::setWindowBounds, {{"window", window}, {"bounds", sim::codec::encode(bounds)}}).error);
}

CGError SimulatedWindowServer::setWindowImage(WindowID window, const WindowBackingImage& image) {
    // Checked on the raw bytes before encoding, so an oversized image costs neither encoding nor a
    // call. An image of exactly the limit is still sent; one byte more gives cannotComplete.
    if (image.rgba.size() > sim::kLargestImageBytesInACall) return CGError::cannotComplete;
    nlohmann::json arguments = {{"window", window}};
    arguments["image"] = sim::codec::encodeImage(image.width, image.height, image.scale, image.rgba);
    return static_cast<CGError>(link_.call(windowServerCalls::setWindowImage, std::move(arguments)).error);
}

CGError SimulatedWindowServer::updateWindowImage(WindowID window, int x, int y, const WindowBackingImage& part) {
    // The limit is measured on the part alone, not on the window's whole image, so a large image
    // can be refreshed in pieces that each fit.
    if (part.rgba.size() > sim::kLargestImageBytesInACall) return CGError::cannotComplete;
    nlohmann::json arguments = {{"window", window}, {"x", x}, {"y", y}};
    arguments["image"] = sim::codec::encodeImage(part.width, part.height, part.scale, part.rgba);
    return static_cast<CGError>(link_.call(windowServerCalls::updateWindowImage, std::move(arguments)).error);
}

CGError SimulatedWindowServer::setWindowTitle(WindowID window, std::string_view title) {
    return static_cast<CGError>(link_.call(windowServerCalls::setWindowTitle, {{"window", window}, {"title", title}}).error);
}

CGError SimulatedWindowServer::setWindowLevel(WindowID window, WindowLevel level) {
    return static_cast<CGError>(link_.call(windowServerCalls::setWindowLevel, {{"window", window}, {"level", level}}).error);
}

CGError SimulatedWindowServer::setWindowAlpha(WindowID window, double alpha) {
    return static_cast<CGError>(link_.call(windowServerCalls::setWindowAlpha, {{"window", window}, {"alpha", alpha}}).error);
}

CGError SimulatedWindowServer::setWindowHasShadow(WindowID window, bool hasShadow) {
    return static_cast<CGError>(
        link_.call(windowServerCalls::setWindowHasShadow, {{"window", window}, {"hasShadow", hasShadow}}).error);
}

CGError SimulatedWindowServer::setWindowBackgroundBlurRadius(WindowID window, double radius) {
    return static_cast<CGError>(
        link_.call(windowServerCalls::setWindowBackgroundBlurRadius, {{"window", window}, {"radius", radius}}).error);
}

CGError SimulatedWindowServer::makeKeyWindow(WindowID window) {
    return static_cast<CGError>(link_.call(windowServerCalls::makeKeyWindow, {{"window", window}}).error);
}

// A failed call becomes a null property list; any other answer is handed on as it came, so the
// caller must test its shape.
PropertyList SimulatedWindowServer::copySpacesForWindows(int mask, const std::vector<WindowID>& windows) {
    return resultOf(windowServerCalls::copySpacesForWindows, {{"mask", mask}, {"windows", windows}}).value_or(nullptr);
}

PropertyList SimulatedWindowServer::copyManagedDisplaySpaces() {
    return resultOf(windowServerCalls::copyManagedDisplaySpaces).value_or(nullptr);
}

CGError SimulatedWindowServer::getScreenRectForWindow(WindowID window, Rect& rect) {
    PropertyList result;
    const CGError error = checkedCall(windowServerCalls::screenRectForWindow, {{"window", window}}, isRect, result);
    // The isRect check has already passed here, so rect is either replaced by four decoded numbers
    // or left untouched.
    if (error == CGError::success) rect = sim::codec::decodeRect(result);
    return error;
}

CGError SimulatedWindowServer::getWindowLevel(WindowID window, WindowLevel& level) {
    PropertyList result;
    // Signed numbers are accepted, as a window level can lie below zero, for example -20.
    const auto isLevel = [](const PropertyList& value) { return value.is_number_integer(); };
    const CGError error = checkedCall(windowServerCalls::windowLevel, {{"window", window}}, isLevel, result);
    if (error == CGError::success) level = result.get<WindowLevel>();
    return error;
}

CGError SimulatedWindowServer::countCall(std::string_view method, std::int32_t& count) {
    PropertyList result;
    // Counts must be unsigned, so an answer of -1 gives typeCheck and leaves count alone.
    const auto isCount = [](const PropertyList& value) { return value.is_number_unsigned(); };
    const CGError error = checkedCall(method, nlohmann::json::object(), isCount, result);
    if (error == CGError::success) count = result.get<std::int32_t>();
    return error;
}

// Writes the first ids that fit and sets count to the number written, not the number that exists:
// five windows and a span of three give count 3. Unlike getActiveDisplayList, an empty span gives
// count 0, so the size has to be learned another way, such as getOnScreenWindowCount for the
// on-screen list.
CGError SimulatedWindowServer::listCall(std::string_view method, std::span<WindowID> windows, std::int32_t& count) {
    PropertyList list;
    const CGError error = checkedCall(method, nlohmann::json::object(), isNumberList, list);
    if (error != CGError::success) return error;
    const std::size_t filled = std::min(windows.size(), list.size());
    for (std::size_t index = 0; index < filled; ++index) windows[index] = list[index].get<WindowID>();
    count = static_cast<std::int32_t>(filled);
    return CGError::success;
}

CGError SimulatedWindowServer::getWindowCount(std::int32_t& count) { return countCall(windowServerCalls::windowCount, count); }

CGError SimulatedWindowServer::getOnScreenWindowCount(std::int32_t& count) {
    return countCall(windowServerCalls::onScreenWindowCount, count);
}

CGError SimulatedWindowServer::getOnScreenWindowList(std::span<WindowID> windows, std::int32_t& count) {
    return listCall(windowServerCalls::onScreenWindowList, windows, count);
}

CGError SimulatedWindowServer::getProcessMenuBarWindowList(std::span<WindowID> windows, std::int32_t& count) {
    return listCall(windowServerCalls::processMenuBarWindowList, windows, count);
}

// Null, not an empty array, marks a failed call, so a caller can tell it from a query that matched
// no windows.
PropertyList SimulatedWindowServer::windowListCreateDescriptionFromArray(const std::vector<WindowID>& windows) {
    return resultOf(windowServerCalls::windowDescriptions, {{"windows", windows}}).value_or(nullptr);
}

}  // namespace vell
