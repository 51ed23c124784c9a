// Plays camera-like recording pairs (made by the card generator: H.264 High
// profile at camera bit rates) through the real engine and module, without a
// main window, and sets the module beside two references on the same files:
//  - the floor: `ffmpeg` with one thread decoding both channels, scaling each to
//    640 x 480 bilinear and converting to BGRX (the module's own per-file
//    graph), stacking them, unpaced;
//  - the mpv player with the same graph at 1x, audio decoded to a null output,
//    no video output.
// Module, floor and mpv are measured one after the other, round after round, and
// the medians are printed: CPU seconds for N s of 1x playback, their ratios, the
// module's fixed cost per second of playback, its memory after playing, load ->
// first picture, seek -> picture, the gap when one recording ends and the next
// one is loaded as the viewer does, and the position rate at high speeds.
//
// Usage: vidplay2_bench [seconds-of-playback [rounds]]   (default 10 s, 3 rounds)
#include "bench/module/BenchSupport.h"
#include "bench/module/PlayerProperty.h"
#include "engine/EngineFlags.h"
#include "engine/MVOXAdap.h"
#include "engine/ModuleInterface.h"
#include "platform/QtEnginePlatform.h"
#include "tools/cardgen/CardGenerator.h"

#include <QApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

constexpr int kFps = 30;
const double kSpeeds[] = {2.0, 4.0, 6.0, 16.0};

double seconds(const timeval& t) {
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atof(line.c_str() + 6) / 1024.0;
        }
    }
    return NAN;
}

double median(std::vector<double> values) {
    values.erase(
        std::remove_if(values.begin(), values.end(), [](double v) { return std::isnan(v); }),
        values.end());
    if (values.empty()) {
        return NAN;
    }
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string range(const std::vector<double>& values, const char* format) {
    char text[64];
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    std::snprintf(text, sizeof text, format, *low, *high);
    return text;
}

// The real Qt platform, noting when the engine asks for the next recording.
class BenchPlatform : public kv::QtEnginePlatform {
public:
    void postMessage(kv::WindowHandle window, uint32_t message, uintptr_t wParam,
                     intptr_t lParam) override {
        if (message == kv::WM_PLAY_NEXT) {
            playNext = true;
        }
        QtEnginePlatform::postMessage(window, message, wParam, lParam);
    }
    std::atomic<bool> playNext{false};
};

struct Player {
    BenchPlatform platform;
    kv::MVOXAdap engine{platform, nullptr};

    // Loads the pair as the playback controller does.
    bool load(const kv::cardgen::Recording& pair) {
        if (!engine.moduleLoaded() && engine.current()->LoadModule(VIDPLAY2_MODULE) != 0) {
            return false;
        }
        return loadPair(engine, pair.front.c_str(), pair.rear.c_str());
    }
    int front() const { return shownFrame(engine.frontFrame()); }
    bool playing() const {
        return engine.current()->StateId() == 1 && playerNumber("time-pos") > 0.2;
    }
};

struct Pair {
    std::string name;
    std::vector<kv::cardgen::Recording> recordings; // two, one after the other
    int length = 0;                                 // seconds each
};

Pair makePair(const fs::path& dir, int width, int height, int rearWidth, int rearHeight,
              int length) {
    kv::cardgen::CardOptions options;
    options.outDir = dir;
    options.normalCount = 2;
    options.seconds = length;
    options.width = width;
    options.height = height;
    options.rearWidth = rearWidth;
    options.rearHeight = rearHeight;
    options.fps = kFps;
    options.footage = kv::cardgen::Footage::Camera;
    Pair pair;
    pair.name = std::to_string(width) + "x" + std::to_string(height) + "+" +
                std::to_string(rearWidth) + "x" + std::to_string(rearHeight);
    pair.recordings = generateCardApart(options);
    pair.length = length;
    return pair;
}

// The module's per-file graph (module/FilterGraph.cpp: each channel scaled to
// 640 x 480 bilinear and converted to BGRX by the same libswscale call, then
// stacked), with the stream labels of the program running it.
std::string graph(const std::string& front, const std::string& rear, const std::string& out) {
    const std::string scale = "scale=" + std::to_string(kv::kFrameWidth) + ":" +
                              std::to_string(kv::kFrameHeight) +
                              ":flags=bilinear:in_color_matrix=auto:in_range=auto,format=bgr0,"
                              "setsar=1";
    return front + scale + "[f];" + rear + scale + "[r];[f][r]hstack,setsar=1" + out;
}

// Runs a program to its end; its own CPU seconds (user + sys), NaN on failure.
double childCpuSeconds(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int devNull = ::open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", args[0].c_str());
        return NAN;
    }
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A reference program's CPU seconds for `playSeconds` of the recording: a run of
// playSeconds + kLeadSeconds less a run of kLeadSeconds, so that its start-up and
// ending (which the module's figure, taken while it plays, leaves out) cancel.
constexpr int kLeadSeconds = 2;

double referenceCpu(const std::function<std::vector<std::string>(int)>& command, int playSeconds) {
    return childCpuSeconds(command(playSeconds + kLeadSeconds)) -
           childCpuSeconds(command(kLeadSeconds));
}

double floorCpu(const kv::cardgen::Recording& r, int playSeconds) {
    return referenceCpu(
        [&](int length) {
            return std::vector<std::string>{"ffmpeg",
                                            "-nostdin",
                                            "-loglevel",
                                            "error",
                                            "-threads",
                                            "1",
                                            "-i",
                                            r.front.string(),
                                            "-threads",
                                            "1",
                                            "-i",
                                            r.rear.string(),
                                            "-filter_complex_threads",
                                            "1",
                                            "-filter_complex",
                                            graph("[0:v]", "[1:v]", ""),
                                            "-an",
                                            "-t",
                                            std::to_string(length),
                                            "-f",
                                            "null",
                                            "-"};
        },
        playSeconds);
}

// mpv at 1x with the same graph and the module's own choices (no scripts, no
// hardware decoding); the audio is decoded (as the module plays it) into a null
// output, and no picture is drawn.
double mpvCpu(const kv::cardgen::Recording& r, int playSeconds) {
    return referenceCpu(
        [&](int length) {
            return std::vector<std::string>{"mpv",
                                            "--no-config",
                                            "--terminal=no",
                                            "--load-scripts=no",
                                            "--osc=no",
                                            "--ytdl=no",
                                            "--vo=null",
                                            "--ao=null",
                                            "--hwdec=no",
                                            "--external-file=" + r.rear.string(),
                                            "--lavfi-complex=" + graph("[vid1]", "[vid2]", "[vo]") +
                                                ";[aid1]anull[ao]",
                                            "--length=" + std::to_string(length),
                                            r.front.string()};
        },
        playSeconds);
}

struct ModuleRound {
    double cpu = NAN;       // CPU seconds of the whole process over the playback
    double rss = NAN;       // MB after playing
    double loadMs = NAN;    // player start and load command -> first picture
    double seekMs = NAN;    // median of a few seeks between key frames
    double keySeekMs = NAN; // median of a few seeks onto key frames
    double gapMs = NAN;     // last picture of a recording -> first of the next
    double nextMs = NAN;    // the engine asking for the next recording -> its first picture
};

ModuleRound measureModule(const Pair& pair, int playSeconds) {
    ModuleRound m;
    Player player;
    const auto& first = pair.recordings[0];
    const auto loadStart = steady_clock::now();
    if (!player.load(first) ||
        !pollUntil([&] { return player.front() >= 0 && player.front() < kFps; }, 20s)) {
        std::fprintf(stderr, "cannot play %s\n", first.front.c_str());
        return m;
    }
    m.loadMs = duration<double, std::milli>(steady_clock::now() - loadStart).count();
    if (!pollUntil([&] { return player.playing(); }, 20s)) {
        return m;
    }
    const double before = cpuSeconds();
    idle(milliseconds(playSeconds * 1000));
    m.cpu = cpuSeconds() - before;
    m.rss = residentMegabytes();

    // Seeks to half seconds, half way between key frames (the decoder starts at the
    // key frame before): the picture with the frame number there. Seeks onto key
    // frames show what a seek costs beyond decoding the pictures before the target.
    auto seekTimes = [&](double offset) {
        std::vector<double> seeks;
        for (const int target : {3, pair.length - 6, pair.length / 2}) {
            const int wanted = target * kFps + int(offset * kFps);
            const auto start = steady_clock::now();
            player.engine.current()->Seek(float(target + offset), false);
            if (pollUntil(
                    [&] {
                        const int now = player.front();
                        return now >= wanted - 1 && now <= wanted + 3;
                    },
                    10s)) {
                seeks.push_back(duration<double, std::milli>(steady_clock::now() - start).count());
            }
            idle(300ms);
        }
        return median(seeks);
    };
    m.seekMs = seekTimes(0.5);
    m.keySeekMs = seekTimes(0.0);

    // The end of the recording: the engine asks for the next one (before the
    // file's own end, at its last telemetry sample), which is loaded at once as
    // the main window does.
    player.platform.playNext = false;
    player.engine.current()->Seek(float(pair.length - 3), false);
    int last = -1;
    auto lastChange = steady_clock::now();
    const auto track = [&] {
        const int now = player.front();
        if (now >= 0 && now != last) {
            last = now;
            lastChange = steady_clock::now();
        }
    };
    if (!pollUntil(
            [&] {
                track();
                return player.platform.playNext.load();
            },
            20s)) {
        return m;
    }
    const auto asked = steady_clock::now();
    const auto lastPicture = lastChange;
    const int lastFrame = last;
    if (!player.load(pair.recordings[1]) ||
        !pollUntil([&] { return player.front() >= 0 && player.front() < lastFrame - kFps; }, 20s)) {
        return m;
    }
    const auto shown = steady_clock::now();
    m.gapMs = duration<double, std::milli>(shown - lastPicture).count();
    m.nextMs = duration<double, std::milli>(shown - asked).count();
    return m;
}

struct SpeedResult {
    double rate = NAN;     // position advance per wall second / speed
    double pictures = NAN; // new pictures in the front buffer per wall second
    int outOfStep = 0;     // new pictures whose rear showed another frame number
};

std::vector<SpeedResult> measureSpeeds(const Pair& pair) {
    std::vector<SpeedResult> results;
    Player player;
    if (!player.load(pair.recordings[0]) || !pollUntil([&] { return player.playing(); }, 20s)) {
        return results;
    }
    for (const double speed : kSpeeds) {
        SpeedResult r;
        player.engine.current()->Seek(0.5f, false);
        player.engine.current()->SetSpeed(float(speed), false);
        pollUntil([&] { return std::abs(playerNumber("speed") - speed) < 1e-6; }, 5s);
        idle(500ms); // settle after the seek
        const double from = playerNumber("time-pos");
        const double wall = std::min(3.0, (pair.length - 2.0 - from) / speed);
        const auto start = steady_clock::now();
        int last = player.front(), changes = 0;
        pollUntil(
            [&] {
                const int now = player.front();
                if (now != last) {
                    ++changes;
                    last = now;
                    if (rearShowsAnother(player.engine.frontFrame(), player.engine.rearFrame())) {
                        ++r.outOfStep;
                    }
                }
                return steady_clock::now() - start >= duration<double>(wall);
            },
            10s);
        const double elapsed = duration<double>(steady_clock::now() - start).count();
        r.rate = (playerNumber("time-pos") - from) / elapsed / speed;
        r.pictures = changes / elapsed;
        results.push_back(r);
    }
    return results;
}

} // namespace

int main(int argc, char** argv) {
    const int playSeconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 10;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    char pattern[] = "/tmp/vidplay2-bench-XXXXXX";
    const fs::path dir = mkdtemp(pattern);
    const int length = std::max(16, playSeconds + 6);

    std::printf("Camera footage: two recordings of %d s per pair at %d fps, H.264 High profile,\n"
                "12 Mbit/s at 1920x1080 and 6 Mbit/s at 1280x720 (the same bits per pixel at\n"
                "640x480), a key frame every second, no B-frames.\n",
                length, kFps);
    std::fflush(stdout);
    std::vector<Pair> pairs;
    const auto made = steady_clock::now();
    pairs.push_back(makePair(dir / "hd", 1920, 1080, 1280, 720, length));
    pairs.push_back(makePair(dir / "sd", 640, 480, 640, 480, length));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::printf("Made in %.0f s. Resident before playing: %.0f MB.\n\n",
                duration<double>(steady_clock::now() - made).count(), residentMegabytes());

    struct Figures {
        std::vector<ModuleRound> module;
        std::vector<double> floor, mpv;
    };
    std::vector<Figures> figures(pairs.size());
    for (int round = 1; round <= rounds; ++round) {
        for (size_t p = 0; p < pairs.size(); ++p) {
            const auto& r = pairs[p].recordings[0];
            Figures& f = figures[p];
            f.module.push_back(measureModule(pairs[p], playSeconds));
            f.floor.push_back(floorCpu(r, playSeconds));
            f.mpv.push_back(mpvCpu(r, playSeconds));
            std::printf("round %d %-20s module %.2f s  floor %.2f s  mpv %.2f s  (CPU for %d s)\n",
                        round, pairs[p].name.c_str(), f.module.back().cpu, f.floor.back(),
                        f.mpv.back(), playSeconds);
            std::fflush(stdout);
        }
    }

    std::printf("\nCPU seconds for %d s of 1x playback, medians of %d rounds:\n", playSeconds,
                rounds);
    std::printf("%-20s %8s %8s %8s %13s %11s %15s %8s\n", "pair", "module", "floor", "mpv",
                "module/floor", "module/mpv", "overhead ms/s", "RSS MB");
    for (size_t p = 0; p < pairs.size(); ++p) {
        const Figures& f = figures[p];
        std::vector<double> cpu, rss;
        for (const ModuleRound& m : f.module) {
            cpu.push_back(m.cpu);
            rss.push_back(m.rss);
        }
        const double module = median(cpu), floor = median(f.floor), mpv = median(f.mpv);
        std::printf("%-20s %8.2f %8.2f %8.2f %13.2f %11.2f %15.0f %8.0f\n", pairs[p].name.c_str(),
                    module, floor, mpv, module / floor, module / mpv,
                    (module - floor) / playSeconds * 1000, median(rss));
    }

    std::printf("\nTimes in ms, medians of %d rounds (lowest - highest):\n", rounds);
    std::printf("%-20s %22s %22s %22s %22s %22s\n", "pair", "load -> picture", "seek -> picture",
                "key frame seek", "advance gap", "next asked -> picture");
    for (size_t p = 0; p < pairs.size(); ++p) {
        std::vector<double> load, seek, keySeek, gap, next;
        for (const ModuleRound& m : figures[p].module) {
            load.push_back(m.loadMs);
            seek.push_back(m.seekMs);
            keySeek.push_back(m.keySeekMs);
            gap.push_back(m.gapMs);
            next.push_back(m.nextMs);
        }
        auto cell = [](const std::vector<double>& v) {
            char text[64];
            std::snprintf(text, sizeof text, "%.0f (%s)", median(v), range(v, "%.0f-%.0f").c_str());
            return std::string(text);
        };
        std::printf("%-20s %22s %22s %22s %22s %22s\n", pairs[p].name.c_str(), cell(load).c_str(),
                    cell(seek).c_str(), cell(keySeek).c_str(), cell(gap).c_str(),
                    cell(next).c_str());
    }

    std::printf("\nPosition rate (position advance per wall second / asked speed), new\n"
                "pictures per wall second and pictures whose rear showed another frame number:\n");
    for (const Pair& pair : pairs) {
        const std::vector<SpeedResult> speeds = measureSpeeds(pair);
        std::printf("%-20s", pair.name.c_str());
        for (size_t i = 0; i < speeds.size(); ++i) {
            std::printf("  %2.0fx: %.2f (%3.0f/s, %d)", kSpeeds[i], speeds[i].rate,
                        speeds[i].pictures, speeds[i].outOfStep);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    fs::remove_all(dir);
    return 0;
}
