/*
 * Answers screen capture requests: what can be captured, single screenshots, and streams that
 * begin with a rendered first frame. Permission is looked up for the asking application first and
 * then in a general setting. Counters and a log of requests are updated along the way, refused
 * requests included, so what was asked can be checked afterwards.
 */
#include "Simulator/Model/CaptureRenderer.h"
#include "Simulator/Model/World.h"

#include <cmath>

namespace vell::sim {

namespace {

bool isDesktopWindow(const Window& window) { return window.role == WindowRole::wallpaper; }

// A side left out is acceptable; a given one must lie between 1 and kLargestCaptureSide.
bool isUsableSize(std::optional<std::int64_t> side) { return !side || (*side > 0 && *side <= kLargestCaptureSide); }

bool isUsableSource(const std::optional<Rect>& source) {
    if (!source) return true;
    // One sum tests all four numbers, because an infinite or NaN term keeps the total from being
    // finite.
    return std::isfinite(source->minX() + source->minY() + source->width() + source->height()) && source->width() > 0 &&
           source->height() > 0;
}

bool isUsableRequest(const World& world, const CaptureRequest& request) {
    return world.display(request.display) && isUsableSize(request.width) && isUsableSize(request.height) &&
           isUsableSource(request.sourceRect);
}

}  // namespace

// With no process given, or one that is not running, the general setting answers.
bool World::isScreenCaptureAllowed(std::optional<Pid> asking) const {
    const Process* asker = asking ? process(*asking) : nullptr;
    if (!asker) return screenCaptureAllowed_;
    const auto decision = screenCaptureDecisions_.find(asker->bundleIdentifier);
    return decision == screenCaptureDecisions_.end() ? screenCaptureAllowed_ : decision->second;
}

// Also forgets the decisions made for single bundles, so a general change has to come before the
// exceptions to it.
void World::setScreenCaptureAllowed(bool allowed) {
    screenCaptureAllowed_ = allowed;
    screenCaptureDecisions_.clear();
}

void World::setScreenCaptureAllowed(const std::string& bundleIdentifier, bool allowed) {
    screenCaptureDecisions_[bundleIdentifier] = allowed;
}

std::optional<CaptureContent> World::shareableContent(const CaptureContentQuery& query, std::optional<Pid> asking) {
    ++captureCounters_.contentFetches;
    if (!isScreenCaptureAllowed(asking)) {
        // A refused fetch counts as a prompt, whereas a preflight that is refused does not.
        ++captureCounters_.accessPrompts;
        return std::nullopt;
    }
    CaptureContent content;
    // The content refers to the world's own displays and windows by address, so it should be used
    // before displays or windows are added or removed.
    for (const Display& display : displays_) content.displays.push_back(&display);
    for (const WindowNumber number : windows_.frontToBack()) {
        const Window& window = *windows_.find(number);
        if (query.excludingDesktopWindows && isDesktopWindow(window)) continue;
        if (query.onScreenWindowsOnly && !window.onScreen) continue;
        content.windows.push_back(&window);
    }
    return content;
}

std::optional<ItemImage> World::screenshot(const CaptureRequest& request) {
    ++captureCounters_.screenshots;
    captureRequests_.push_back(request);
    if (!isUsableRequest(*this, request)) return std::nullopt;
    return renderCapture(*this, request);
}

std::optional<World::CaptureStreamStart> World::startCaptureStream(const CaptureRequest& request) {
    captureRequests_.push_back(request);
    if (!isUsableRequest(*this, request)) return std::nullopt;
    // Counted after the check, so a refused start uses up no stream number and does not show as
    // started.
    ++captureCounters_.streamsStarted;
    const CaptureStreamID stream = nextStream_++;
    runningStreams_.insert(stream);
    return CaptureStreamStart{stream, streamScript_, renderCapture(*this, request)};
}

// Each call is counted, even for a stream that is not running; stopping the same stream twice
// returns true, then false.
bool World::stopCaptureStream(CaptureStreamID stream) {
    ++captureCounters_.streamsStopped;
    return runningStreams_.erase(stream) > 0;
}

bool World::preflightScreenCapture(std::optional<Pid> asking) {
    ++captureCounters_.preflights;
    return isScreenCaptureAllowed(asking);
}

}  // namespace vell::sim
