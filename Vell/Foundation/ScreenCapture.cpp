#include "Vell/Foundation/ScreenCapture.h"

namespace vell {

ScreenCapture::ScreenCapture(ScreenCaptureKit& kit, const Bridging& bridging, Workspace& workspace,
                             WindowCapture& windowCapture, DiagLog log)
    : kit_(kit), bridging_(bridging), workspace_(workspace), windowCapture_(windowCapture), log_(std::move(log)) {}

Task<ImageRef> ScreenCapture::captureWindows(std::vector<WindowID> windowIDs, std::optional<Rect> screenBounds,
                                             WindowImageOption option) {
    co_return co_await windowCapture_.captureWindowsImageSCK(std::move(windowIDs), screenBounds, option);
}

Task<ImageRef> ScreenCapture::captureWindow(WindowID windowID, std::optional<Rect> screenBounds,
                                            WindowImageOption option) {
    std::vector<WindowID> windowIDs{windowID};
    co_return co_await windowCapture_.captureWindowsImageSCK(std::move(windowIDs), screenBounds, option);
}

}  // namespace vell
