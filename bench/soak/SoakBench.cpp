// Soak run of the real engine and player module (no main window): a playlist
// of generated pairs played at the highest speed (6x), with a seek every
// second and the next pair loaded every few seconds, for a set time. Samples
// the process's resident memory, thread count and open files every 10 s and
// prints them with a summary, so that growth over the run shows.
//
// Usage: kv-soak-bench [seconds [camera|flat [advance]]]   (default 1800;
// "camera": camera footage, 1920 x 1080 front and 1280 x 720 rear, instead of
// flat 640 x 480 pictures; "advance": each pair played at 1x from a few seconds
// before its end instead of seeks at 6x, so that the player opens the next
// pair ahead before every load of it)
#include "bench/module/BenchSupport.h"
#include "engine/EngineFlags.h"
#include "engine/MVOXAdap.h"
#include "platform/QtEnginePlatform.h"
#include "tools/cardgen/CardGenerator.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

constexpr float kHighestSpeed = 6.0f;
constexpr int kPairs = 4;
constexpr int kPairSeconds = 20;
constexpr auto kSeekEvery = 1s;
constexpr float kAdvanceLead = 3.5f; // advance: seconds before the end each pair plays from
constexpr auto kLoadEvery = 3s;
constexpr auto kSampleEvery = 10s;

struct Sample {
    double seconds = 0;
    long rssKb = 0;
    long threads = 0;
    long openFiles = 0;
};

long statusField(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name + ":", 0) == 0) {
            return std::atol(line.c_str() + name.size() + 1);
        }
    }
    return -1;
}

Sample sampleNow(double seconds) {
    Sample s;
    s.seconds = seconds;
    s.rssKb = statusField("VmRSS");
    s.threads = statusField("Threads");
    s.openFiles = std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    return s;
}

} // namespace

int main(int argc, char** argv) {
    const int runSeconds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 1800;
    const bool camera = argc > 2 && std::string(argv[2]) == "camera";
    const bool advance = argc > 3 && std::string(argv[3]) == "advance";
    const float speed = advance ? 1.0f : kHighestSpeed;

    char pattern[] = "/tmp/kv-soak-XXXXXX";
    const fs::path dir = mkdtemp(pattern);
    kv::cardgen::CardOptions options;
    options.outDir = dir / "card";
    options.normalCount = kPairs;
    options.seconds = kPairSeconds;
    options.width = camera ? 1920 : 640;
    options.height = camera ? 1080 : 480;
    options.rearWidth = camera ? 1280 : 0;
    options.rearHeight = camera ? 720 : 0;
    options.footage = camera ? kv::cardgen::Footage::Camera : kv::cardgen::Footage::Flat;
    options.fps = 30;
    const std::vector<kv::cardgen::Recording> playlist = generateCardApart(options);

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    kv::QtEnginePlatform platform;
    kv::MVOXAdap engine(platform, nullptr);
    if (engine.current()->LoadModule(VIDPLAY2_MODULE) != 0) {
        std::fprintf(stderr, "cannot load the player module %s\n", VIDPLAY2_MODULE);
        return 1;
    }

    std::mt19937 random(1);
    std::uniform_real_distribution<float> position(0.0f, float(kPairSeconds - 1));
    size_t next = 0;
    int loads = 0, failedLoads = 0, seeks = 0;
    bool seekToEnd = false; // advance: seek near the end once the pair plays
    const auto load = [&] {
        const auto& pair = playlist[next++ % playlist.size()];
        if (!loadPair(engine, pair.front.c_str(), pair.rear.c_str())) {
            ++failedLoads;
        } else {
            ++loads;
        }
        engine.current()->SetSpeed(speed, false);
        seekToEnd = advance;
    };

    char course[64];
    if (advance) {
        std::snprintf(course, sizeof course, "each from %.1f s before its end",
                      double(kAdvanceLead));
    } else {
        std::snprintf(course, sizeof course, "a seek every %llds", (long long)kSeekEvery.count());
    }
    std::printf("Soak: %d pairs of %d s (%s, 30 fps) at %.0fx, %s, the next pair every %llds, "
                "for %d s\n",
                kPairs, kPairSeconds,
                camera ? "camera footage 1920x1080 + 1280x720" : "flat 640x480", double(speed),
                course, (long long)kLoadEvery.count(), runSeconds);
    std::printf("%8s %10s %8s %10s %6s %6s %7s %6s\n", "time s", "rss KiB", "threads", "open files",
                "loads", "seeks", "state", "play s");
    std::vector<Sample> samples;
    const auto start = steady_clock::now();
    auto lastSeek = start, lastLoad = start, lastSample = start - kSampleEvery;
    load();
    while (steady_clock::now() - start < seconds(runSeconds)) {
        const auto now = steady_clock::now();
        if (now - lastLoad >= kLoadEvery) {
            load();
            lastLoad = now;
        } else if (seekToEnd && engine.current()->StateId() == 1 && engine.playTime() > 0.1f) {
            engine.current()->Seek(float(kPairSeconds) - kAdvanceLead, false);
            ++seeks;
            seekToEnd = false;
        } else if (!advance && now - lastSeek >= kSeekEvery) {
            engine.current()->Seek(position(random), false);
            ++seeks;
            lastSeek = now;
        }
        if (now - lastSample >= kSampleEvery) {
            samples.push_back(sampleNow(duration<double>(now - start).count()));
            const Sample& s = samples.back();
            std::printf("%8.0f %10ld %8ld %10ld %6d %6d %7d %6.1f\n", s.seconds, s.rssKb, s.threads,
                        s.openFiles, loads, seeks, engine.current()->StateId(),
                        double(engine.playTime()));
            std::fflush(stdout);
            lastSample = now;
        }
        idle(50ms);
    }

    // Growth after the first minute (caches and the first loads settle there).
    const auto settled = std::find_if(samples.begin(), samples.end(),
                                      [](const Sample& s) { return s.seconds >= 60; });
    const Sample& first = settled != samples.end() ? *settled : samples.front();
    const Sample& last = samples.back();
    const auto maxOf = [&](long Sample::*field) {
        long m = 0;
        for (const Sample& s : samples) {
            m = std::max(m, s.*field);
        }
        return m;
    };
    std::printf("\nloads %d (failed %d), seeks %d\n", loads, failedLoads, seeks);
    // The second half of the run shows whether memory still grows once
    // playback has gone round the playlist many times.
    const Sample& half = *std::find_if(samples.begin(), samples.end(), [&](const Sample& s) {
        return s.seconds >= last.seconds / 2;
    });
    const auto perMinute = [](const Sample& from, const Sample& to) {
        return to.seconds > from.seconds
                   ? (to.rssKb - from.rssKb) / ((to.seconds - from.seconds) / 60.0)
                   : 0.0;
    };
    std::printf("rss KiB     at %.0f s: %ld, at end: %ld, highest: %ld, growth %+.1f KiB/min, "
                "in the second half %+.1f KiB/min\n",
                first.seconds, first.rssKb, last.rssKb, maxOf(&Sample::rssKb),
                perMinute(first, last), perMinute(half, last));
    std::printf("threads     at %.0f s: %ld, at end: %ld, highest: %ld\n", first.seconds,
                first.threads, last.threads, maxOf(&Sample::threads));
    std::printf("open files  at %.0f s: %ld, at end: %ld, highest: %ld\n", first.seconds,
                first.openFiles, last.openFiles, maxOf(&Sample::openFiles));
    std::fflush(stdout);
    fs::remove_all(dir);
    // The engine's threads end with the process, as in the viewer.
    std::_Exit(0);
}
