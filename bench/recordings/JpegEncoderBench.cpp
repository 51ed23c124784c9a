// Encoding one captured 640 x 480 frame with the viewer's own JPEG encoder
// (direct DCT in single precision); the aim is under 40 ms a frame.
#include "engine/ModuleInterface.h"
#include "recordings/JpegEncoder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// A picture with smooth areas, edges and noise, like a camera frame.
std::vector<std::uint8_t> cameraLikeFrame() {
    const std::uint32_t width = kv::kFrameWidth, height = kv::kFrameHeight;
    const std::size_t stride = kv::JpegEncoder::rowStride(width);
    std::vector<std::uint8_t> pixels(stride * height);
    std::uint32_t seed = 7;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = static_cast<int>(seed >> 28);
            const bool sky = y < height / 2;
            std::uint8_t* p = pixels.data() + y * stride + x * 3;
            p[0] = static_cast<std::uint8_t>((sky ? 200 : 90) + noise);
            p[1] = static_cast<std::uint8_t>((sky ? 150 : 90) + noise + (x / 40 % 2) * 20);
            p[2] = static_cast<std::uint8_t>((sky ? 80 : 90) + noise + y / 8);
        }
    }
    return pixels;
}

void BM_EncodeFrame(benchmark::State& state) {
    const std::vector<std::uint8_t> pixels = cameraLikeFrame();
    kv::JpegEncoder encoder;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto file =
            encoder.encodeToMemory(kv::kFrameWidth, kv::kFrameHeight, pixels.data(), pixels.size());
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeFrame)->Unit(benchmark::kMillisecond);

} // namespace
