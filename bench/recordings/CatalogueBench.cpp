// Scans cards of 1 000 and 10 000 recordings (front and rear placeholder
// files, one in five in EventMovie/, created in shuffled order) to show how
// the catalogue scan grows with the size of a card.
#include "recordings/Catalogue.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Builds a throwaway card folder with a Movie/ and an EventMovie/ subfolder, filled with empty
// front and rear files of fixed size, and deletes it when destroyed.
class BenchCard {
public:
    explicit BenchCard(int recordings) {
        std::random_device random;
        // A random suffix keeps cards built in the same run, or by runs side by side, from sharing
        // a folder.
        root_ = fs::temp_directory_path() / ("kv-bench-card-" + std::to_string(random()));
        fs::create_directories(root_ / "Movie");
        fs::create_directories(root_ / "EventMovie");
        std::vector<int> order(static_cast<std::size_t>(recordings));
        for (int i = 0; i < recordings; ++i) {
            order[static_cast<std::size_t>(i)] = i;
        }
        // The fixed seed gives the same shuffled creation order on every run, so directory order
        // stays comparable between runs.
        std::shuffle(order.begin(), order.end(), std::mt19937(42));
        for (const int i : order) {
            // One recording a minute, from 1 March 2010 on.
            const int day = 1 + i / 1440;
            const int minute = i % 1440;
            char name[64];
            std::snprintf(name, sizeof name, "_201003%02d_%02d%02d00.mp4", day % 100, minute / 60,
                          minute % 60);
            // Every recording whose index is a multiple of five goes to EventMovie/, so 200 of
            // 1000.
            const fs::path folder = root_ / (i % 5 == 0 ? "EventMovie" : "Movie");
            create(folder / (std::string("drf0") + name), 2048);
            create(folder / (std::string("drf1") + name), 2048);
        }
    }
    ~BenchCard() {
        std::error_code error;
        // The error_code overload keeps removal failures from throwing out of the destructor.
        fs::remove_all(root_, error);
    }
    std::string folder() const { return root_.string() + "/"; }

private:
    static void create(const fs::path& path, std::uintmax_t size) {
        std::ofstream(path, std::ios::binary).close();
        fs::resize_file(path, size);
    }
    fs::path root_;
};

// Each card size is built once and kept for later runs, so creating files stays out of the timed
// loop.
BenchCard& cardOf(int recordings) {
    static std::map<int, std::unique_ptr<BenchCard>> cards;
    auto& card = cards[recordings];
    if (!card) {
        card = std::make_unique<BenchCard>(recordings);
    }
    return *card;
}

void scanCard(benchmark::State& state) {
    const int recordings = static_cast<int>(state.range(0));
    const BenchCard& card = cardOf(recordings);
    const kv::MountTable mounts = kv::MountTable::fromSystem();
    for (auto _ : state) {
        kv::Catalogue catalogue = kv::scanCardFolder(card.folder(), mounts);
        // The scan must yield exactly one entry per front/rear pair; any other count stops the
        // benchmark with an error.
        if (catalogue.fileList().entries.size() != static_cast<std::size_t>(recordings)) {
            state.SkipWithError("not every recording was catalogued");
            break;
        }
        benchmark::DoNotOptimize(catalogue);
    }
    // Together with Complexity(), this lets the library fit how scan time grows from 1 000 to 10
    // 000 recordings.
    state.SetComplexityN(recordings);
}

BENCHMARK(scanCard)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

BENCHMARK_MAIN();
