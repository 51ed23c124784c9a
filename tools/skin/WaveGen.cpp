// kv-wavegen: writes the viewer's sounds as OUTDIR/NNN.wav.
#include "tools/skin/SkinCatalogue.h"
#include "tools/skin/WaveSynth.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kv-wavegen OUTDIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    // Taking an error_code keeps a failed create from throwing; a directory that cannot be made
    // shows up as a write failure below.
    std::filesystem::create_directories(dir, ec);
    for (const kv::skin::WaveEntry& w : kv::skin::waves()) {
        // A number that synthesise() does not handle gives no samples, so its file is a 44-byte
        // header with no audio.
        const std::vector<uint8_t> bytes = kv::skin::wavFile(kv::skin::synthesise(w.number));
        const std::filesystem::path path = dir / (std::to_string(w.number) + ".wav");
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // This one check covers both a failed open and a failed write, since writing to a stream
        // that failed to open leaves it in the failed state.
        if (!out) {
            std::fprintf(stderr, "kv-wavegen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
