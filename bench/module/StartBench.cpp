// How long the player takes to show a picture, through the real engine and
// module with an offscreen main window (so the video windows copy every picture
// as soon as it is rendered), and how playback keeps pace at higher speeds:
//  - start: from the load of a pair, with the module just launched, to the
//    first picture of the pair in the front buffer;
//  - next: from the load of another pair while one plays to its first picture;
//  - seek: from an absolute seek to the picture of that moment;
//  - at each speed: how far the position advances per wall second, how many
//    different pictures were seen per second and how many of them showed
//    front and rear at different frame numbers.
//
// Usage: vidplay2_start_bench [card-folder [rounds [starts]]]   ("starts": no speeds)
// Without a folder a card of two 1920 x 1080 pairs (40 s, 30 fps) is generated.
// With a folder, its first two pairs of Movie/ are used.
#include "bench/module/BenchSupport.h"
#include "bench/module/PlayerProperty.h"
#include "engine/EngineFlags.h"
#include "engine/MVOXAdap.h"
#include "platform/QtEnginePlatform.h"
#include "recordings/RecordingNames.h"
#include "tools/cardgen/CardGenerator.h"

#include <QApplication>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

constexpr int kFps = 30;
constexpr int kPlaying = 1; // the engine's state while a pair plays

struct Pair {
    fs::path front, rear;
};

class Bench {
public:
    Bench() {
        main_.resize(1024, 768);
        main_.show();
        engine_.current()->SetVideoRect(0, 26, 95, 474, 355);
        engine_.current()->SetVideoRect(1, 520, 95, 474, 355);
    }

    bool launch() { return engine_.current()->LoadModule(VIDPLAY2_MODULE) == 0; }
    void shutdown() {
        engine_.current()->Shutdown();
        timeUntil([&] { return !engine_.moduleLoaded(); }, 10s);
    }

    bool load(const Pair& pair) { return loadPair(engine_, pair.front.c_str(), pair.rear.c_str()); }

    kv::MVOXState* state() { return engine_.current(); }
    const uint8_t* front() const { return static_cast<const uint8_t*>(engine_.frontFrame()); }
    const uint8_t* rear() const { return static_cast<const uint8_t*>(engine_.rearFrame()); }

private:
    kv::QtEnginePlatform platform_;
    QWidget main_;
    kv::MVOXAdap engine_{platform_, &main_};
};

struct Stats {
    std::vector<double> values;
    void add(double v) { values.push_back(v); }
    void print(const char* what) {
        std::sort(values.begin(), values.end());
        if (values.empty() || std::isnan(values.back())) {
            std::printf("  %-8s failed\n", what);
            return;
        }
        std::printf("  %-8s median %4.0f ms   min %4.0f   max %4.0f   (%zu rounds)\n", what,
                    1000 * values[values.size() / 2], 1000 * values.front(), 1000 * values.back(),
                    values.size());
    }
};

void measureStarts(const Pair& a, const Pair& b, int rounds) {
    Stats start, next, seek;
    uint8_t* frontBuffer = nullptr;
    for (int round = 0; round < rounds; ++round) {
        Bench bench;
        if (!bench.launch()) {
            std::fprintf(stderr, "cannot load the module\n");
            return;
        }
        // The published buffers outlive each player; clear what the previous
        // round left in them.
        if (frontBuffer) {
            std::memset(frontBuffer, 0, kv::kFrameSize);
        }
        const auto t0 = steady_clock::now();
        if (!bench.load(a)) {
            return;
        }
        timeUntil([&] { return shownFrame(bench.front()) >= 0; });
        start.add(duration<double>(steady_clock::now() - t0).count());
        frontBuffer = const_cast<uint8_t*>(bench.front());

        for (double target : {15.0, 4.0, 20.0}) {
            const int wanted = int(std::lround(target * kFps));
            bench.state()->Seek(float(target), false);
            seek.add(timeUntil([&] {
                const int n = shownFrame(bench.front());
                return n >= wanted && n <= wanted + 3;
            }));
            idle(300ms);
        }
        // The next pair while this one plays (it shows frames near 20 s).
        idle(200ms);
        const auto t1 = steady_clock::now();
        bench.load(b);
        timeUntil([&] {
            const int n = shownFrame(bench.front());
            return n >= 0 && n < kFps;
        });
        next.add(duration<double>(steady_clock::now() - t1).count());
        idle(300ms);
        bench.shutdown();
    }
    std::printf("Time to the first picture:\n");
    start.print("start");
    next.print("next");
    seek.print("seek");
}

void measureSpeeds(const Pair& pair) {
    Bench bench;
    if (!bench.launch() || !bench.load(pair)) {
        return;
    }
    timeUntil([&] { return shownFrame(bench.front()) >= 0 && playerNumber("time-pos") > 0.2; });
    const double length = playerNumber("duration");
    std::printf("Speed: position advance per second, pictures per second, pictures out of step\n");
    for (double speed : {1.0, 2.0, 4.0, 6.0, 8.0, 16.0, 1.0}) {
        // Each speed from the start of the pair, after a short settling time.
        bench.load(pair);
        timeUntil([&] { return bench.state()->StateId() == kPlaying; });
        bench.state()->SetSpeed(float(speed), false);
        timeUntil([&] { return std::abs(playerNumber("speed") - speed) < 1e-6; }, 5s);
        timeUntil([&] { return playerNumber("time-pos") > 0.1; });
        idle(300ms);
        const double wall = std::min(4.0, (length - 3.0 - playerNumber("time-pos")) / speed);
        const double from = playerNumber("time-pos");
        std::set<int> seen;
        int outOfStep = 0;
        int last = -1;
        const auto start = steady_clock::now();
        while (duration<double>(steady_clock::now() - start).count() < wall) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            QThread::usleep(500);
            const int f = shownFrame(bench.front());
            if (f != last && f >= 0) {
                last = f;
                seen.insert(f);
                if (rearShowsAnother(bench.front(), bench.rear())) {
                    ++outOfStep;
                }
            }
        }
        const double elapsed = duration<double>(steady_clock::now() - start).count();
        const double to = playerNumber("time-pos");
        std::printf("  %4.1fx: %5.2f s/s  %5.1f pictures/s  %d out of step  (%.1f s to %.1f s)\n",
                    speed, (to - from) / elapsed, double(seen.size()) / elapsed, outOfStep, from,
                    to);
        std::fflush(stdout);
    }
    bench.shutdown();
}

std::vector<Pair> pairsIn(const fs::path& card) {
    std::vector<Pair> pairs;
    std::vector<fs::path> fronts;
    for (const auto& entry : fs::directory_iterator(card / "Movie")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kv::kFrontTag, 0) == 0) {
            fronts.push_back(entry.path());
        }
    }
    std::sort(fronts.begin(), fronts.end());
    for (const fs::path& front : fronts) {
        const std::optional<std::string> rear = kv::rearCompanionPath(front.string());
        if (rear && fs::exists(*rear)) {
            pairs.push_back({front, *rear});
        }
    }
    return pairs;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    fs::path generated;
    std::vector<Pair> pairs;
    if (argc > 1 && argv[1][0] != '\0') {
        pairs = pairsIn(argv[1]);
    } else {
        char pattern[] = "/tmp/vidplay2-start-bench-XXXXXX";
        generated = mkdtemp(pattern);
        kv::cardgen::CardOptions options;
        options.outDir = generated;
        options.normalCount = 2;
        options.seconds = 40;
        options.width = 1920;
        options.height = 1080;
        options.fps = kFps;
        for (const auto& r : generateCardApart(options)) {
            pairs.push_back({r.front, r.rear});
        }
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (pairs.size() < 2) {
        std::fprintf(stderr, "two recording pairs are needed\n");
        return 1;
    }
    std::printf("%s\n", pairs[0].front.c_str());
    measureStarts(pairs[0], pairs[1], rounds);
    if (argc <= 3 || std::string(argv[3]) != "starts") {
        measureSpeeds(pairs[0]);
    }
    if (!generated.empty()) {
        fs::remove_all(generated);
    }
    return 0;
}
