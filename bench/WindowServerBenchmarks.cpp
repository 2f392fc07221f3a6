// What showing the application's windows costs: one backing-image upload of an 800 x 600-point window at scale 2,
// in this process and over a real vell-sim's socket, beside one copy of as many bytes, and the window layer's whole
// round for such a window (drawn anew by Qt, compared, uploaded), whole and for a spinner's square in it; and one whole-display snapshot of a 2560 x
// 1440-point display at scale 2 with 30 windows that drew themselves, beside the snapshot of its menu bar alone,
// with what the simulator keeps a window.
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/VirtualTime.h"
#include "Platform/PlatformBinding.h"
#include "Platform/Simulated/SimulatedPlatform.h"
#include "Platform/WindowServer/WindowServer.h"
#include "Simulator/Model/DisplayRenderer.h"
#include "Simulator/Model/MenuBarRenderer.h"
#include "Simulator/Service/LocalLink.h"
#include "Simulator/Service/WorldService.h"
#include "Vell/Windowing/WindowLayer.h"
#include "tests/Simulator/SimulatorProcess.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/TemporaryHome.h"

#include <QCoreApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace vell {
namespace {

constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 600;
constexpr double kScale = 2;
constexpr int kImageWidth = static_cast<int>(kWindowWidth * kScale);
constexpr int kImageHeight = static_cast<int>(kWindowHeight * kScale);
constexpr std::size_t kImageBytes = static_cast<std::size_t>(kImageWidth) * kImageHeight * 4;

// Two window pictures, so that every upload brings other pixels than the last.
std::vector<std::vector<std::uint8_t>> alternatingPictures() {
    return {std::vector<std::uint8_t>(kImageBytes, 0xEF), std::vector<std::uint8_t>(kImageBytes, 0x30)};
}

void uploadAgainAndAgain(benchmark::State& state, WindowServer& windowServer, WindowID window) {
    const auto pictures = alternatingPictures();
    std::size_t next = 0;
    for (auto _ : state) {
        const auto& picture = pictures[next++ % pictures.size()];
        if (windowServer.setWindowImage(window, {kImageWidth, kImageHeight, kScale, picture}) != CGError::success) {
            state.SkipWithError("the window server refused the image");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kImageBytes));
}

// The window server of a MacBook in this process: the upload's coding and the window server's checks, no socket.
void BM_BackingImageUploadInProcess(benchmark::State& state) {
    test::TemporaryHome home{"window-bench"};
    RunLoop loop;
    sim::World world{loop};
    world.attachDisplay({.size = {1512, 982}});
    sim::WorldService service{world};
    SimulatedPlatform platform{std::make_unique<sim::LocalLink>(
        service, loop, sim::ProcessIdentity::current("com.dravik.Vell", "Vell", ActivationPolicy::accessory))};
    WindowServer& windowServer = platform.windowServer();
    const WindowID window = windowServer.orderInWindow("Settings", makeRect(100, 100, kWindowWidth, kWindowHeight), {});
    uploadAgainAndAgain(state, windowServer, window);
}
BENCHMARK(BM_BackingImageUploadInProcess)->Unit(benchmark::kMillisecond);

// The same to a vell-sim of its own, as Vell uploads: through the socket to another process.
void BM_BackingImageUploadToVellSim(benchmark::State& state) {
    const sim::test::SimulatorProcess simulator;
    SimulatedPlatform platform{simulator.connectAsVell()};
    WindowServer& windowServer = platform.windowServer();
    const WindowID window = windowServer.orderInWindow("Settings", makeRect(100, 100, kWindowWidth, kWindowHeight), {});
    uploadAgainAndAgain(state, windowServer, window);
}
BENCHMARK(BM_BackingImageUploadToVellSim)->Unit(benchmark::kMillisecond)->UseRealTime();

// The window layer's round after a widget of a window of Vell painted, in virtual time a frame interval after the
// last image: the whole 800 x 600-point window (argument 0) or a square of that many points in it, as a turning
// spinner is. Qt draws what painted anew at scale 2, the layer compares it with what it sent last and uploads what
// changed.
void BM_WindowLayerRoundOfAnEightHundredBySixHundredWindow(benchmark::State& state) {
    test::offscreenApplication();
    test::TemporaryHome home{"window-bench"};
    VirtualTime time;
    RunLoop loop;
    loop.makeMain();
    sim::World world{loop};
    world.attachDisplay({.size = {1512, 982}});
    sim::WorldService service{world};
    SimulatedPlatform platform{std::make_unique<sim::LocalLink>(
        service, loop, sim::ProcessIdentity::current("com.dravik.Vell", "Vell", ActivationPolicy::accessory))};
    const PlatformBinding binding{platform};
    const WindowLayer layer{platform, loop};
    QWidget window;
    window.setWindowTitle("Settings");
    window.setGeometry(100, 100, kWindowWidth, kWindowHeight);
    const int side = static_cast<int>(state.range(0));
    QWidget* changing = &window;
    if (side > 0) {
        changing = new QWidget(&window);
        changing->setGeometry(kWindowWidth / 2, kWindowHeight / 2, side, side);
    }
    changing->setAutoFillBackground(true);
    window.show();
    const auto settle = [&] {
        QCoreApplication::processEvents();
        time.advance(LayerWindow::kFrameInterval);
    };
    settle();
    // The green of the window's pixel in the middle of what changes.
    const auto middleGreen = [&]() -> int {
        for (const sim::WindowNumber number : world.windows().frontToBack()) {
            const sim::Window& listed = *world.windows().find(number);
            if (listed.title != "Settings" || !listed.image) continue;
            const int x = static_cast<int>((changing->x() + changing->width() / 2) * kScale);
            const int y = static_cast<int>((changing->y() + changing->height() / 2) * kScale);
            return listed.image->rgba[(static_cast<std::size_t>(y) * listed.image->width + x) * 4 + 1];
        }
        return -1;
    };
    const QColor shades[] = {Qt::white, Qt::red};
    std::size_t next = 0;
    for (auto _ : state) {
        const QColor shade = shades[next++ % 2];
        changing->setStyleSheet(QString("background: %1").arg(shade.name()));
        settle();
        if (middleGreen() != shade.green()) {
            state.SkipWithError("the window's image did not change");
            return;
        }
    }
    const std::size_t changedBytes =
        side > 0 ? static_cast<std::size_t>(side * kScale) * static_cast<std::size_t>(side * kScale) * 4 : kImageBytes;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * changedBytes));
}
BENCHMARK(BM_WindowLayerRoundOfAnEightHundredBySixHundredWindow)->Arg(0)->Arg(16)->Unit(benchmark::kMillisecond);

// The floor under them: copying the image's bytes once.
void BM_CopyOfTheBackingImageBytes(benchmark::State& state) {
    const auto pictures = alternatingPictures();
    std::vector<std::uint8_t> target(kImageBytes);
    for (auto _ : state) {
        std::memcpy(target.data(), pictures.front().data(), kImageBytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kImageBytes));
}
BENCHMARK(BM_CopyOfTheBackingImageBytes)->Unit(benchmark::kMillisecond);

// An opaque grey picture, as a window's mostly is.
sim::ItemImage opaqueImage(int width, int height, std::uint8_t shade) {
    sim::ItemImage image{width, height, kScale, {}};
    image.rgba.reserve(static_cast<std::size_t>(width) * height * 4);
    for (int pixel = 0; pixel < width * height; ++pixel) image.rgba.insert(image.rgba.end(), {shade, shade, shade, 255});
    return image;
}

// A Studio Display with 30 windows of 600 x 400 points, each drawn in a shade of its own, overlapping in steps down
// and across, and one application's items in the menu bar.
class BusyDisplay {
public:
    static constexpr int kWindows = 30;

    BusyDisplay() {
        sim::ApplicationDescription application{.bundleIdentifier = "com.example.app", .name = "App"};
        const sim::Pid owner = world.launch(application);
        for (int index = 0; index < kWindows; ++index) {
            const Rect bounds = makeRect(60.0 * index, 30.0 + 32.0 * index, 600, 400);
            const sim::WindowNumber window = world.openWindow(owner, "Window", bounds);
            world.setWindowImage(window, opaqueImage(1200, 800, static_cast<std::uint8_t>(8 * index)));
        }
        for (int item = 0; item < 12; ++item) world.createStatusItem(owner, {.length = 30});
    }

    // The bytes the world keeps for the windows' images, and how many images it keeps, counted once each.
    std::size_t imageBytes() const {
        std::size_t bytes = 0;
        for (const sim::ItemImage* image : images()) bytes += image->rgba.size();
        return bytes;
    }
    std::set<const sim::ItemImage*> images() const {
        std::set<const sim::ItemImage*> kept;
        for (const sim::WindowNumber number : world.windows().frontToBack()) {
            if (const auto& image = world.windows().find(number)->image) kept.insert(image.get());
        }
        return kept;
    }

    test::TemporaryHome home{"window-bench"};
    RunLoop loop;
    sim::World world{loop};
    sim::DisplayID display = world.attachDisplay({.name = "Studio Display", .size = {2560, 1440}});
};

void BM_WholeDisplaySnapshotWithThirtyWindows(benchmark::State& state) {
    const BusyDisplay busy;
    for (auto _ : state) benchmark::DoNotOptimize(sim::renderDisplay(busy.world, busy.display));
    state.counters["imagesPerWindow"] = static_cast<double>(busy.images().size()) / BusyDisplay::kWindows;
    state.counters["imageBytesPerWindow"] = static_cast<double>(busy.imageBytes()) / BusyDisplay::kWindows;
}
BENCHMARK(BM_WholeDisplaySnapshotWithThirtyWindows)->Unit(benchmark::kMillisecond);

// Beside it: the menu bar alone, which `snapshot` draws.
void BM_MenuBarSnapshotOfTheSameDisplay(benchmark::State& state) {
    const BusyDisplay busy;
    for (auto _ : state) benchmark::DoNotOptimize(sim::renderMenuBar(busy.world, busy.display));
}
BENCHMARK(BM_MenuBarSnapshotOfTheSameDisplay)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vell
