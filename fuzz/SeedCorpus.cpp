// kv-fuzz-seeds OUT: writes the seed inputs of every fuzz target into
// OUT/<target>/, made from two small generated cards (one sound, one with
// broken recordings), in each target's input layout.
#include "config/PathsText.h"
#include "config/ViewerConfiguration.h"
#include "tools/cardgen/CardGenerator.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using kv::cardgen::Broken;

namespace {

// Reads a whole file as bytes; a file that cannot be opened gives an empty string.
std::string readAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The raw bytes of a value in the machine's byte order, sizeof(T) long, the way the targets read
// typed values off an input's front.
template <typename T> std::string bytesOf(T value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// Writes each seed to root/target/name, overwriting a file of that name, and counts every add
// call.
class Corpus {
public:
    explicit Corpus(fs::path root) : root_(std::move(root)) {}
    void add(const std::string& target, const std::string& name, const std::string& input) {
        fs::create_directories(root_ / target);
        std::ofstream(root_ / target / name, std::ios::binary) << input;
        ++count_;
    }
    int count() const { return count_; }

private:
    fs::path root_;
    int count_ = 0;
};

// The top-level user-data box at the end of a front file (empty when none).
std::string userDataBox(const std::string& file) {
    const size_t tag = file.rfind("udat");
    // The four bytes before the tag are taken as the box size, so the box starts at tag - 4; a tag
    // below offset 4 leaves no room for them.
    return tag == std::string::npos || tag < 4 ? std::string() : file.substr(tag - 4);
}

void addCard(Corpus& corpus, const kv::cardgen::Card& card, const std::string& prefix) {
    std::string listing;
    // The catalogue seed lists each file of the card as its relative path, a tab and its size, one
    // per line.
    for (const auto& entry : fs::recursive_directory_iterator(card.root)) {
        if (entry.is_regular_file()) {
            listing += fs::relative(entry.path(), card.root).string() + "\t" +
                       std::to_string(entry.file_size()) + "\n";
        }
    }
    corpus.add("catalogue", prefix + "card", listing);

    int n = 0;
    for (const auto& recording : card.recordings) {
        const std::string name = prefix + std::to_string(n++);
        const std::string front = readAll(recording.front);
        const std::string box = userDataBox(front);
        const uint32_t samples = uint32_t(recording.samples.size());
        // The user_data layout: the 32-bit sample count, then the box.
        corpus.add("user_data", name, bytesOf(samples) + box);
        // Play position 1.5 and length 2.0 as two doubles, then the box.
        corpus.add("module_index", name, bytesOf(1.5) + bytesOf(2.0) + box);
        // A zero lead byte, then the whole front file; the rear variant below leads with 1, the
        // rear header's 16-bit length and at most its first 64 bytes.
        corpus.add("adapter_file", name, std::string(1, '\0') + front);
        if (!recording.rear.empty()) {
            const std::string rearHeader = readAll(recording.rear).substr(0, 64);
            corpus.add("adapter_file", name + "-rear",
                       std::string(1, '\1') + bytesOf(uint16_t(rearHeader.size())) + rearHeader +
                           front);
        }
        corpus.add("recording_names", name, recording.front.string());
        if (!recording.rear.empty()) {
            corpus.add("recording_names", name + "-rear", recording.rear.string());
        }
        // Samples without a fix, moving, and the last one.
        for (const size_t i :
             {size_t(0), recording.samples.size() / 2, recording.samples.size() - 1}) {
            if (i >= recording.samples.size()) {
                continue;
            }
            const auto& s = recording.samples[i];
            std::string record = s.rmc;
            // Pads the sentence with zeros or cuts it to exactly 100 bytes.
            record.resize(100, '\0');
            // Zone 21, unit 0, the sample's three G values and event, the play second from timeMs
            // (1500 ms gives 1) and a 60-second length, then the record.
            corpus.add("rmc_readout", name + "-" + std::to_string(i),
                       bytesOf(int8_t(21)) + bytesOf(uint8_t(0)) + bytesOf(s.gx) + bytesOf(s.gy) +
                           bytesOf(s.gz) + bytesOf(uint8_t(s.event)) +
                           bytesOf(int64_t(s.timeMs / 1000)) + bytesOf(int64_t(60)) + record);
        }
    }
}

void addTexts(Corpus& corpus, const fs::path& cardRoot) {
    // Settings seeds: the card's file as written, with a leading mark, with only LF or only CR
    // line ends, and empty.
    const std::string ini = readAll(cardRoot / "Setup" / "ruredozi_setup.ini");
    corpus.add("settings_file", "card", ini);
    corpus.add("settings_file", "byte-order-mark", "\xEF\xBB\xBF" + ini);
    std::string lf, crOnly;
    // For a\r\nb, lf becomes a\nb and crOnly becomes a\rb.
    for (const char c : ini) {
        if (c != '\r') {
            lf += c;
        }
        if (c != '\n') {
            crOnly += c;
        }
    }
    corpus.add("settings_file", "lf", lf);
    corpus.add("settings_file", "cr-only", crOnly);
    corpus.add("settings_file", "empty", "");

    kv::ViewerConfiguration c;
    c.record.sensitivityLevel = 3;
    c.record.timeZoneIndex = 21;
    c.record.passwordUse = 1;
    std::strcpy(c.record.password, "0042");
    std::strcpy(c.record.vehicleNumber, "1234");
    c.cardFolder = cardRoot.string() + "/";
    c.eventFolder = c.cardFolder + "EventMovie/";
    kv::PathsSettings paths = kv::defaultPaths("/tmp/", c.cardFolder);
    // One path flag differs from the defaults, so the built paths text holds a changed value.
    paths.copyRear = false;
    c.pathsText = kv::buildPathsText(paths);
    corpus.add("config_text", "card", kv::buildConfiguration(c, "/"));
    // The same configuration with a question mark inside both folders.
    c.cardFolder = "/media/user/Card?2024/";
    c.eventFolder = "/media/user/Card?2024/EventMovie/";
    corpus.add("config_text", "question-mark", kv::buildConfiguration(c, "/"));
    corpus.add("config_text", "short", "4?21?0?0??");
    corpus.add("config_text", "first-run", "");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kv-fuzz-seeds OUT\n");
        return 2;
    }
    const fs::path out = argv[1];
    // Cards are generated in a per-process temp folder that is removed once both have been read.
    const fs::path work =
        fs::temp_directory_path() / ("kv-fuzz-seeds-" + std::to_string(::getpid()));
    try {
        // Clears OUT first so that seeds from an earlier run do not remain.
        fs::remove_all(out);
        Corpus corpus(out);

        kv::cardgen::CardOptions options;
        options.outDir = work / "card";
        options.normalCount = 2;
        options.eventCount = 1;
        options.seconds = 2;
        options.width = 64;
        options.height = 64;
        options.fps = 5;
        options.samplesPerSecond = 2;
        options.frontOnly = {1};
        addCard(corpus, kv::cardgen::generateCard(options), "");
        addTexts(corpus, options.outDir);

        // The second card reuses the options, with four normal recordings, no event ones and the
        // four listed breakages.
        options.outDir = work / "broken";
        options.normalCount = 4;
        options.eventCount = 0;
        options.frontOnly = {};
        options.broken = {Broken::UdatOverrun, Broken::NoUdat, Broken::WrongBrand,
                          Broken::RearWrongBrand};
        addCard(corpus, kv::cardgen::generateCard(options), "broken-");

        fs::remove_all(work);
        std::printf("%d seed inputs in %s\n", corpus.count(), out.c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kv-fuzz-seeds: %s\n", e.what());
        std::error_code error;
        // The error_code overload does not throw, so the message above stays the reported failure.
        fs::remove_all(work, error);
        return 1;
    }
}
