/*
 * Answers the screen capture calls by translating between JSON and the world's capture model.
 * Screenshots and streams share one request decoder, and the world decides what they show. Refused
 * permission comes back as a failure reply with its own code, while arguments that cannot be met
 * are thrown as `std::invalid_argument`. A stream's samples are not pushed from here: the reply to
 * its start already carries its steps.
 */
#include "Platform/Coding/ExactInteger.h"
#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Protocol/Codec.h"
#include "Simulator/Service/CallTable.h"

#include <stdexcept>

namespace vell::sim {

namespace captureCalls = callNames::capture;

namespace {

using nlohmann::json;

// The error a content request gets while the person has not allowed screen capture.
constexpr std::int32_t kUserDeclined = -3801;

template <class T>
std::optional<T> optionalValue(const json& args, const char* key) {
    // An explicit null counts the same as a missing key, so a client may send either for a value
    // it leaves open.
    if (!args.contains(key) || args.at(key).is_null()) return std::nullopt;
    return args.at(key).get<T>();
}

// Display, window list and flags are required, and `at` throws when one is missing. The source
// rectangle, width and height may be left out or null and then stay unset in the request, which
// leaves the choice to the world.
CaptureRequest decodeRequest(const json& args) {
    CaptureRequest request;
    request.display = requireExactInteger<DisplayID>(args.at("display"));
    request.includingWindows = args.at("including").get<bool>();
    request.windows = args.at("windows").get<std::vector<WindowNumber>>();
    if (args.contains("sourceRect") && !args.at("sourceRect").is_null()) {
        request.sourceRect = codec::decodeRect(args.at("sourceRect"));
    }
    request.width = optionalValue<std::int64_t>(args, "width");
    request.height = optionalValue<std::int64_t>(args, "height");
    request.showsCursor = args.at("showsCursor").get<bool>();
    request.ignoresShadows = args.at("ignoresShadows").get<bool>();
    return request;
}

json describeCaptureContent(const CaptureContent& content) {
    json displays = json::array();
    for (const Display* display : content.displays) {
        displays.push_back(
            {{"display", display->id}, {"frame", codec::encode(display->frame)}, {"scale", display->backingScale}});
    }
    json windows = json::array();
    for (const Window* window : content.windows) {
        // A window without a title gets null, which keeps it apart from one whose title is empty
        // text.
        windows.push_back({{"window", window->number},
                           {"frame", codec::encode(window->bounds)},
                           {"title", window->title ? json(*window->title) : json()},
                           {"layer", window->level},
                           {"onScreen", window->onScreen},
                           {"pid", window->owner}});
    }
    return {{"displays", displays}, {"windows", windows}};
}

// A step is either a stop or a sample, and the reader tells them apart by the keys: a stop has
// only "stop" with its error, a sample has "status" and "image". A sample without a status still
// carries the key, as null.
json encodeStep(const CaptureStreamStep& step) {
    if (const auto* stop = std::get_if<StreamStop>(&step)) return {{"stop", stop->error}};
    const auto& sample = std::get<StreamSample>(step);
    return {{"status", sample.status ? json(*sample.status) : json()}, {"image", sample.carriesImage}};
}

Reply shareableContent(CallContext& call) {
    CaptureContentQuery query;
    query.excludingDesktopWindows = call.args.at("excludingDesktopWindows").get<bool>();
    query.onScreenWindowsOnly = call.args.at("onScreenWindowsOnly").get<bool>();
    // The session's process is passed on as it is, possibly none, where `call.process()` would
    // throw for a connection that is no process. No content means the permission was refused, not
    // that the lists are empty.
    const auto content = call.world.shareableContent(query, call.session.process);
    if (!content) return Reply::failure(kUserDeclined, "The user declined screen capture");
    return Reply::success(describeCaptureContent(*content));
}

Reply screenshot(CallContext& call) {
    const auto image = call.world.screenshot(decodeRequest(call.args));
    if (!image) throw std::invalid_argument("the capture shows nothing that can be drawn");
    return Reply::success(codec::encode(*image));
}

Reply startStream(CallContext& call) {
    const auto start = call.world.startCaptureStream(decodeRequest(call.args));
    if (!start) throw std::invalid_argument("the stream shows nothing that can be drawn");
    json steps = json::array();
    // The steps keep the world's order, and the stream's id goes out with them because stopping
    // the stream needs it.
    for (const CaptureStreamStep& step : start->steps) steps.push_back(encodeStep(step));
    return Reply::success({{"stream", start->stream}, {"steps", steps}, {"frame", codec::encode(start->frame)}});
}

}  // namespace

void addCaptureCalls(CallTable& table) {
    table[captureCalls::shareableContent] = shareableContent;
    table[captureCalls::screenshot] = screenshot;
    // Only the type is checked: one of the three known names succeeds without touching the world,
    // any other throws.
    table[captureCalls::addStreamOutput] = [](CallContext& call) {
        const auto type = call.args.at("type").get<std::string>();
        if (type != "screen" && type != "audio" && type != "microphone")
            throw std::invalid_argument("unknown output type");
        return Reply::success();
    };
    table[captureCalls::startStream] = startStream;
    table[captureCalls::stopStream] = [](CallContext& call) {
        // The world answers false for an id it cannot stop, and that becomes an error instead of a
        // silent success.
        if (!call.world.stopCaptureStream(requireExactInteger<CaptureStreamID>(call.args.at("stream")))) {
            throw std::invalid_argument("no such stream");
        }
        return Reply::success();
    };
    table[captureCalls::preflight] = [](CallContext& call) { return Reply::success(call.world.preflightScreenCapture(call.session.process)); };
}

}  // namespace vell::sim
