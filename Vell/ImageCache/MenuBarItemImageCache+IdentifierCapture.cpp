#include "Vell/ImageCache/MenuBarItemImageCache.h"

#include "Platform/Concurrency/GlobalQueue.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Vell/ItemManager/ItemCacheSource.h"
#include "Vell/ImageCache/CaptureServiceFrameImage.h"
#include "Vell/Items/CorvinConnection.h"

namespace vell {

namespace {

using ImagesByIdentifier = std::unordered_map<std::string, ImageRef>;

}  // namespace

Task<void> MenuBarItemImageCache::captureInto(std::shared_ptr<ImagesByIdentifier> images,
                                              std::vector<IdentifierCaptureRequest> requests,
                                              Corvin::Connection& captureService, std::uint32_t option,
                                              double scale) {
    auto capturing = captureIdentifierRequests(std::move(requests), captureService, option, scale);
    *images = co_await std::move(capturing);
}

Task<std::unordered_map<std::string, ImageRef>> MenuBarItemImageCache::captureImagesByIdentifier(
    std::unordered_set<std::string> identifiers) {
    requireMainActor();
    std::vector<IdentifierCaptureRequest> requests;
    std::optional<CaptureScreen> screen;
    Corvin::Connection* captureService = nullptr;
    if (const Dependencies* const dependencies = started(); dependencies && !identifiers.empty()) {
        const ItemCache& itemCache = dependencies->items.currentItemCache();
        for (const MenuBarItem& item : itemCache.managedItems()) {
            std::string identifier = item.tag.tagIdentifier();
            if (identifiers.contains(identifier)) requests.push_back({std::move(identifier), item.windowID});
        }
        if (!requests.empty()) screen = resolveCaptureScreen(itemCache.displayID);
        captureService = &dependencies->captureService;
    }
    if (!screen) co_return ImagesByIdentifier{};

    // Filled by the cache's task, and read here, in the caller's, once that has ended.
    const auto images = std::make_shared<ImagesByIdentifier>();
    auto capturing = awaitedWork_.run(
        RunLoop::main(), underCaptureSemaphore(captureInto(images, std::move(requests), *captureService,
                                                           static_cast<std::uint32_t>(captureOption),
                                                           screen->screen.backingScaleFactor)));
    co_await std::move(capturing);
    co_return std::move(*images);
}

Task<std::unordered_map<std::string, ImageRef>> MenuBarItemImageCache::captureIdentifierRequests(
    std::vector<IdentifierCaptureRequest> requests, Corvin::Connection& captureService, std::uint32_t option,
    double scale) {
    std::vector<WindowID> windowIDs;
    for (const IdentifierCaptureRequest& request : requests) windowIDs.push_back(request.windowID);
    auto capturing = captureService.capture(std::move(windowIDs), option, scale);
    std::vector<Corvin::Frame> frames = co_await std::move(capturing);
    if (frames.empty() || isTaskCancelled()) co_return ImagesByIdentifier{};

    std::unordered_map<WindowID, std::string> identifiers;
    for (IdentifierCaptureRequest& request : requests) {
        identifiers.insert_or_assign(request.windowID, std::move(request.identifier));
    }
    co_await hopTo(GlobalQueue::userInitiated());
    ImagesByIdentifier images;
    for (Corvin::Frame& frame : frames) {
        const auto identifier = identifiers.find(frame.windowID);
        if (identifier == identifiers.end()) continue;
        if (ImageRef image = imageOfFrame(std::move(frame))) images.insert_or_assign(identifier->second, std::move(image));
    }
    co_return images;
}

}  // namespace vell
