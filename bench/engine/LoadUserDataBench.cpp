// loadUserData reads the headers and a bounded tail whatever the recording's
// size: a 10 MB front file and a sparse 8 GB one should cost the same.
//
//   build/bench/engine/kvengine_bench
#include "engine/EnginePlatform.h"
#include "engine/MVOXAdap.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A platform whose messages go nowhere, whose window moves report success, whose desktop is a
// fixed 1920 x 1080 and which loads no library. With it the adapter only reads files.
class QuietPlatform : public kv::EnginePlatform {
public:
    void postMessage(kv::WindowHandle, uint32_t, uintptr_t, intptr_t) override {}
    intptr_t sendMessage(kv::WindowHandle, uint32_t, uintptr_t, intptr_t) override { return 0; }
    void sendNotifyMessage(kv::WindowHandle, uint32_t, uintptr_t, intptr_t) override {}
    bool moveWindow(kv::WindowHandle, int, int, int, int) override { return true; }
    void desktopSize(int32_t& width, int32_t& height) override {
        width = 1920;
        height = 1080;
    }
    void showMessageBox(const char*) override {}
    void* loadLibrary(const char*) override { return nullptr; }
    void* findSymbol(void*, const char*) override { return nullptr; }
    bool freeLibrary(void*) override { return false; }
};

// Stores v big-endian in b[at] to b[at + 3], so 0x00000128 becomes 00 00 01 28. Nothing checks
// bounds, so at + 4 must not exceed b.size().
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v >> 24);
    b[at + 1] = uint8_t(v >> 16);
    b[at + 2] = uint8_t(v >> 8);
    b[at + 3] = uint8_t(v);
}

// A one-minute recording's user data: 60 samples.
std::vector<uint8_t> userData() {
    constexpr uint32_t n = 60;
    // Each child box is an 8-byte size-and-tag header plus its payload. With n = 60, TIME is 248
    // bytes, GPSI 6008 and SENS 968, so the whole box with its own 8-byte header is 7232 bytes.
    const uint32_t sizes[3] = {8 + 4 * n, 8 + 100 * n, 8 + 16 * n};
    const char* tags[3] = {"TIME", "GPSI", "SENS"};
    std::vector<uint8_t> b(8 + sizes[0] + sizes[1] + sizes[2], 0);
    put32(b, 0, uint32_t(b.size()));
    std::memcpy(&b[4], "udat", 4);
    size_t at = 8;
    // Only each child's size and tag are written; every payload byte stays zero.
    for (int i = 0; i < 3; ++i) {
        put32(b, at, sizes[i]);
        std::memcpy(&b[at + 4], tags[i], 4);
        at += sizes[i];
    }
    return b;
}

// A front file of `size` bytes: header, sparse media data, user data at the end.
fs::path makeRecording(uint64_t size) {
    const fs::path path =
        fs::temp_directory_path() / ("kvengine-bench-" + std::to_string(size) + ".mp4");
    std::vector<uint8_t> header(32, 0);
    // The ftyp box is 24 bytes, so the mdat tag at offset 28 belongs to a box starting at 24 whose
    // size field is left zero.
    put32(header, 0, 24);
    std::memcpy(&header[4], "ftypmp42", 8);
    std::memcpy(&header[16], "mp42isom", 8);
    std::memcpy(&header[28], "mdat", 4);
    const std::vector<uint8_t> udat = userData();
    { std::ofstream(path, std::ios::binary | std::ios::trunc); }
    // The file is grown by resize_file rather than by writing, so nothing between the header and
    // the user data is ever written. size must be at least 32 plus the user data's length for the
    // two writes to stay apart.
    fs::resize_file(path, size);
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
    // The user data ends exactly at the file's last byte.
    file.seekp(std::streamoff(size - udat.size()));
    file.write(reinterpret_cast<const char*>(udat.data()), std::streamsize(udat.size()));
    if (!file.flush()) {
        throw std::runtime_error("cannot write " + path.string());
    }
    return path;
}

// The reader's diagnostic lines would drown the table: they go to /dev/null
// while the benchmark runs.
class StdoutSilenced {
public:
    // Flushing before the swap sends any buffered output to the real stdout. The duplicate of
    // descriptor 1 is what the destructor restores.
    StdoutSilenced() {
        std::fflush(stdout);
        saved_ = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~StdoutSilenced() {
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
    }

private:
    int saved_;
};

void LoadUserData(benchmark::State& state) {
    const uint64_t size = uint64_t(state.range(0));
    const fs::path path = makeRecording(size);
    {
        StdoutSilenced quiet; // outlives the adapter, whose destructor writes a line too
        QuietPlatform platform;
        kv::MVOXAdap adapter(platform, nullptr);
        // Only a front file is given; the rear is null.
        adapter.setRecordingPair(path.c_str(), nullptr);
        for (auto _ : state) {
            // Any nonzero return stops the loop and marks this run as failed.
            if (adapter.loadUserData() != 0) {
                state.SkipWithError("loadUserData failed");
                break;
            }
        }
        // The counter shows how many bytes the adapter reports after the last load; it should stay
        // the same for both file sizes.
        state.counters["copiedBytes"] = adapter.userDataLength();
    }
    state.counters["fileGB"] = double(size) / 1e9;
    // The file is removed only after the adapter has been destroyed at the end of the block above.
    fs::remove(path);
}

BENCHMARK(LoadUserData)
    ->ArgName("bytes")
    ->Arg(10'000'000)
    ->Arg(8'000'000'000)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
