// kv-cardgen: writes a recorder card folder with real, playable recordings.
#include "tools/cardgen/CardGenerator.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

namespace {

// Printed to stdout for -h and to stderr after every argument error.
const char* kUsage =
    "usage: kv-cardgen --out DIR [options]\n"
    "  --normal N              normal recordings in Movie/ (default 6)\n"
    "  --event N               event recordings in EventMovie/ (default 0)\n"
    "  --seconds S             length of each recording (default 60)\n"
    "  --size WxH              picture size (default 640x480; also 1280x720, 1920x1080)\n"
    "  --rear-size WxH         rear picture size (default: the front's)\n"
    "  --fps F                 frames per second (default 30)\n"
    "  --samples-per-second N  telemetry samples per second (default 1)\n"
    "  --front-only LIST       comma-separated recording indices without a rear file\n"
    "  --start YYYYMMDD_HHMMSS UTC start of the first recording (default 20240315_093000)\n"
    "  --lat DEG --lon DEG     start position (default 37.431572 127.169215)\n"
    "  --broken KIND           break the next recording in order (repeatable): truncated,\n"
    "                          no-udat, wrong-brand, rear-wrong-brand, udat-overrun,\n"
    "                          front-1024, rear-1024\n"
    "  --time-records KIND     how the TIME records count: ms (milliseconds from the\n"
    "                          recording's start, default), time-of-day (milliseconds since\n"
    "                          midnight UTC), seconds (whole seconds from the start), none\n"
    "                          (an empty TIME box)\n"
    "  --other-sentences       follow every RMC record by a GGA record of the same time\n"
    "  --colour-tags KIND      colour tags of the video: none (default), bt709, full\n"
    "                          (BT.601 full range), bt709-full; the picture bytes stay the same\n"
    "  --footage KIND          flat (default): colour fields with a few moving shapes;\n"
    "                          camera: a textured road scene in motion with sensor noise,\n"
    "                          H.264 High profile at a camera's bit rate, a key frame every\n"
    "                          second\n"
    "  --bitrate KBIT          camera footage: front bit rate in kbit/s (default 12000 at\n"
    "                          1920x1080 30 fps, the same bits per pixel at other sizes)\n"
    "  --rear-bitrate KBIT     camera footage: rear bit rate in kbit/s (default 6000 at\n"
    "                          1280x720 30 fps, the same bits per pixel at other sizes)\n"
    "  --bframes N             B-frames between reference frames (default 0)\n"
    "  --parallel N            channels encoded at once (default 2)\n";

// Prints the message and the full usage to stderr, then ends the process with status 2. It never
// returns.
[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "kv-cardgen: %s\n%s", message.c_str(), kUsage);
    std::exit(2);
}

// Accepts only a whole base-10 string within ±1,000,000, so "", "12x" and "5000000" all fail. The
// bound keeps the conversion to int exact.
int toInt(const std::string& option, const char* text) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < -1000000 || v > 1000000) {
        fail("bad number for " + option + ": " + text);
    }
    return int(v);
}

// The whole string must parse, but there is no range check, so "1e3" is accepted as 1000.
double toDouble(const std::string& option, const char* text) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (!*text || *end) {
        fail("bad number for " + option + ": " + text);
    }
    return v;
}

// The trailing %c catches extra text. "640x480" fills 2 fields and is accepted, while "640x480p"
// fills 3 and is rejected. Sign and zero are not checked here.
void toSize(const char* text, int& width, int& height) {
    int w = 0, h = 0;
    char tail = 0;
    if (std::sscanf(text, "%dx%d%c", &w, &h, &tail) != 2) {
        fail(std::string("bad size: ") + text);
    }
    width = w;
    height = h;
}

} // namespace

int main(int argc, char** argv) {
    kv::cardgen::CardOptions o;
    // Apart from -h and --other-sentences, every option takes the next argument as its value.
    for (int i = 1; i < argc; ++i) {
        const std::string opt = argv[i];
        // -h exits with 0, but only once reached. An error in an earlier argument has already
        // exited with 2.
        if (opt == "--help" || opt == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (opt == "--other-sentences") {
            o.otherSentences = true;
            continue;
        }
        // This check comes before ++i so the value read next always exists.
        if (i + 1 >= argc) {
            fail("missing value for " + opt);
        }
        const char* value = argv[++i];
        if (opt == "--out") {
            o.outDir = value;
        } else if (opt == "--normal") {
            o.normalCount = toInt(opt, value);
        } else if (opt == "--event") {
            o.eventCount = toInt(opt, value);
        } else if (opt == "--seconds") {
            o.seconds = toInt(opt, value);
        } else if (opt == "--fps") {
            o.fps = toInt(opt, value);
        } else if (opt == "--samples-per-second") {
            o.samplesPerSecond = toInt(opt, value);
        } else if (opt == "--parallel") {
            o.parallel = toInt(opt, value);
        } else if (opt == "--start") {
            o.start = value;
        } else if (opt == "--lat") {
            o.startLatitude = toDouble(opt, value);
        } else if (opt == "--lon") {
            o.startLongitude = toDouble(opt, value);
        } else if (opt == "--size") {
            toSize(value, o.width, o.height);
        } else if (opt == "--rear-size") {
            toSize(value, o.rearWidth, o.rearHeight);
        } else if (opt == "--footage") {
            if (!kv::cardgen::parseFootage(value, o.footage)) {
                fail(std::string("unknown footage: ") + value);
            }
        } else if (opt == "--bitrate") {
            // kbit/s are converted to bit/s in 64 bits, so 1,000,000 kbit/s becomes 1,000,000,000.
            o.frontBitRate = int64_t(toInt(opt, value)) * 1000;
        } else if (opt == "--rear-bitrate") {
            o.rearBitRate = int64_t(toInt(opt, value)) * 1000;
        } else if (opt == "--bframes") {
            o.bFrames = toInt(opt, value);
        } else if (opt == "--front-only") {
            // "2,5" adds indices 2 and 5. An empty item, as in "2,,5", fails in toInt.
            std::stringstream list(value);
            std::string item;
            while (std::getline(list, item, ',')) {
                o.frontOnly.push_back(toInt(opt, item.c_str()));
            }
        } else if (opt == "--time-records") {
            if (!kv::cardgen::parseTimeRecords(value, o.timeRecords)) {
                fail(std::string("unknown time records: ") + value);
            }
        } else if (opt == "--colour-tags") {
            if (!kv::cardgen::parseColourTags(value, o.colourTags)) {
                fail(std::string("unknown colour tags: ") + value);
            }
        } else if (opt == "--broken") {
            kv::cardgen::Broken b;
            if (!kv::cardgen::parseBroken(value, b)) {
                fail(std::string("unknown broken variant: ") + value);
            }
            o.broken.push_back(b);
        } else {
            fail("unknown option " + opt);
        }
    }
    // The check runs after the loop, so --out may appear anywhere among the arguments.
    if (o.outDir.empty()) {
        fail("--out is required");
    }
    // Only failures during generation, reported as CardError, exit with 1. Argument errors have
    // already exited with 2.
    try {
        const kv::cardgen::Card card = kv::cardgen::generateCard(o);
        std::printf("Wrote %zu recordings to %s\n", card.recordings.size(),
                    card.root.string().c_str());
    } catch (const kv::cardgen::CardError& e) {
        std::fprintf(stderr, "kv-cardgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
