/*
 * Builds a simulated card folder from CardOptions. generateCard validates the options, plans
 * recordings, writes a settings file and names each recording's files. It then encodes every
 * channel as a job spread over worker threads. Each job encodes into a scratch file, relays it out
 * with an optional trailing udat box, retries until the udat tag sits only where expected,
 * optionally damages the bytes into a named broken variant, and writes the result through a
 * temporary file. The workers share a job counter and the first error, which generateCard throws
 * once all threads have joined.
 */
#include "tools/cardgen/Internal.h"

extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace kv::cardgen {

namespace fs = std::filesystem;

namespace {

// The upper limit on an asked bit rate: 200 Mbit/s.
constexpr int64_t kMostBitRate = 200'000'000;

struct PictureSize {
    int width, height;
};

// A channel's picture size: the rear's own when one is given.
PictureSize channelSize(const CardOptions& o, bool rear) {
    return rear && o.rearWidth > 0 ? PictureSize{o.rearWidth, o.rearHeight}
                                   : PictureSize{o.width, o.height};
}

// Writing to a ".part" name and then renaming keeps a half-written file from ever having the final
// name. The stream is checked after the flush, so a failed write throws CardError.
void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    const fs::path temp = path.string() + ".part";
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        f.flush();
        if (!f) {
            throw CardError("cannot write " + temp.string());
        }
    }
    fs::rename(temp, path);
}

std::vector<uint8_t> readFile(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        throw CardError("cannot read " + path.string());
    }
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// The stamp's underscore at index 8 is skipped; seconds always get six zero decimals and a Z.
std::string isoTime(const std::string& stamp) {
    // "YYYYMMDD_HHMMSS" -> "YYYY-MM-DDTHH:MM:SS.000000Z"
    return stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2) + "T" +
           stamp.substr(9, 2) + ":" + stamp.substr(11, 2) + ":" + stamp.substr(13, 2) + ".000000Z";
}

// Encodes one channel and lays it out; retries with another quality (or bit
// rate) when the picture data happens to hold the bytes "udat" where the viewer
// looks for the box.
std::vector<uint8_t> makeChannel(const CardOptions& o, const Recording& r, int index,
                                 Channel channel, const std::vector<uint8_t>& trailer,
                                 const fs::path& scratch) {
    const bool rear = channel == Channel::Rear;
    const PictureSize size = channelSize(o, rear);
    // Each retry changes two things at once. Attempt 2 passes 25 where attempt 0 passed 23, and
    // asks 98% of the bit rate.
    for (int attempt = 0; attempt < 4; ++attempt) {
        EncodeRequest rq{scratch.string(),
                         channel,
                         size.width,
                         size.height,
                         o.fps,
                         o.seconds,
                         channel == Channel::Front,
                         23 + attempt,
                         isoTime(r.stamp),
                         o.colourTags,
                         o.footage,
                         index,
                         o.bFrames,
                         cameraBitRate(o, rear) * (100 - attempt) / 100};
        encodeChannel(rq);
        std::vector<uint8_t> file = relayout(readFile(scratch), trailer);
        // The scratch file is removed before the check, so a retry can reuse its name.
        fs::remove(scratch);
        const int64_t tag = firstUdatTagInTail(file);
        // The trailer sits at the file's end, and its 4-byte size field comes before its type. The
        // first tag must be exactly that type field; with no trailer, none may be found at all.
        const int64_t expected = trailer.empty() ? -1 : int64_t(file.size() - trailer.size() + 4);
        if (tag == expected || (expected == -1 && tag == -1)) {
            return file;
        }
    }
    throw CardError("could not make " + r.stamp + " without a stray udat tag");
}

// Breaks the front file of a recording the way `b` says (nothing when `b` is
// about the rear file).
void breakFront(Broken b, std::vector<uint8_t>& front, size_t udatSize, size_t gpsBoxOffset) {
    switch (b) {
    case Broken::Truncated: {
        // Keep the header and the media data only.
        const uint32_t mdat = uint32_t(front[24]) << 24 | uint32_t(front[25]) << 16 |
                              uint32_t(front[26]) << 8 | front[27];
        // Bytes 24..27 are read as a big-endian 32-bit size, and the file keeps 24 bytes plus that
        // many.
        front.resize(24 + mdat);
        break;
    }
    case Broken::NoUdat:
        // The trailer is the file's last udatSize bytes, so removing them removes the whole box.
        front.resize(front.size() - udatSize);
        break;
    case Broken::WrongBrand:
        // Bytes 8..11, the major brand when the file opens with an ftyp box.
        std::copy_n("isom", 4, front.begin() + 8);
        break;
    case Broken::UdatOverrun: {
        uint8_t* p = &front[gpsBoxOffset];
        uint32_t size = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        // Adding 4096 to the big-endian size makes the box claim bytes past the file's end.
        size += 4096;
        p[0] = uint8_t(size >> 24);
        p[1] = uint8_t(size >> 16);
        p[2] = uint8_t(size >> 8);
        p[3] = uint8_t(size);
        break;
    }
    case Broken::Front1024:
        front.resize(1024);
        break;
    // Rear variants leave the front untouched; breakRear handles them.
    case Broken::RearWrongBrand:
    case Broken::Rear1024:
        break;
    }
}

void breakRear(Broken b, std::vector<uint8_t>& rear) {
    if (b == Broken::RearWrongBrand) {
        // Overwrites the four bytes at offset 20.
        std::copy_n("avc1", 4, rear.begin() + 20);
    } else if (b == Broken::Rear1024) {
        rear.resize(1024);
    }
}

// Written as-is to Setup/ruredozi_setup.ini, with CRLF line ends.
const char* kIni = "[G_Sensor]\r\n"
                   "X_Value= 0.60 ;\r\n"
                   "Y_Value= 0.70 ;\r\n"
                   "Z_Value= 0.80 ;\r\n"
                   "[WorldClock]\r\n"
                   "UTC_Time= 9 ;\r\n"
                   "[Camera]\r\n"
                   "RearCamUsed= 1 ;\r\n"
                   "[Warning]\r\n"
                   "WarningMentUse= 1 ;\r\n"
                   "[UserData]\r\n"
                   "CarNumber= 1234 ;\r\n"
                   "UserName= DRIVER ;\r\n"
                   "[FPS]\r\n"
                   "1CH_FPS= 2 ;\r\n"
                   "2CH_FPS= 2 ;\r\n"
                   "[BITRATE]\r\n"
                   "1CH_BitRate= 1 ;\r\n"
                   "2CH_BitRate= 1 ;\r\n"
                   "[Mirror]\r\n"
                   "1CH_Horizontal= 0 ;\r\n"
                   "1CH_Vertical= 0 ;\r\n"
                   "2CH_Horizontal= 0 ;\r\n"
                   "2CH_Vertical= 0 ;\r\n"
                   "[Setting]\r\n"
                   "Auto_Parking= 0 ;\r\n"
                   "Auto_Gain= 0 ;\r\n"
                   "Metering= 0 ;\r\n"
                   "Brightness= 5 ;\r\n"
                   "Contrast= 5 ;\r\n";

// One table serves both brokenName and parseBroken, so every name round-trips.
const struct {
    Broken kind;
    const char* name;
} kBrokenNames[] = {
    {Broken::Truncated, "truncated"},      {Broken::NoUdat, "no-udat"},
    {Broken::WrongBrand, "wrong-brand"},   {Broken::RearWrongBrand, "rear-wrong-brand"},
    {Broken::UdatOverrun, "udat-overrun"}, {Broken::Front1024, "front-1024"},
    {Broken::Rear1024, "rear-1024"},
};

} // namespace

std::string brokenName(Broken b) {
    for (const auto& e : kBrokenNames) {
        if (e.kind == b) {
            return e.name;
        }
    }
    return "?";
}

bool parseTimeRecords(const std::string& name, TimeRecords& out) {
    const struct {
        TimeRecords kind;
        const char* name;
    } names[] = {{TimeRecords::Milliseconds, "ms"},
                 {TimeRecords::TimeOfDay, "time-of-day"},
                 {TimeRecords::Seconds, "seconds"},
                 {TimeRecords::None, "none"}};
    for (const auto& e : names) {
        if (name == e.name) {
            out = e.kind;
            return true;
        }
    }
    return false;
}

bool parseColourTags(const std::string& name, ColourTags& out) {
    const struct {
        ColourTags kind;
        const char* name;
    } names[] = {{ColourTags::None, "none"},
                 {ColourTags::Bt709, "bt709"},
                 {ColourTags::FullRange, "full"},
                 {ColourTags::Bt709FullRange, "bt709-full"}};
    for (const auto& e : names) {
        if (name == e.name) {
            out = e.kind;
            return true;
        }
    }
    return false;
}

bool parseFootage(const std::string& name, Footage& out) {
    if (name == "flat" || name == "camera") {
        out = name == "flat" ? Footage::Flat : Footage::Camera;
        return true;
    }
    return false;
}

// An asked rate wins. Otherwise the camera's reference rate is scaled by pixels per second: a 1280
// × 720 front at 30 fps gets 4/9 of kFrontCameraBitRate. Multiplying before dividing in int64_t
// keeps the precision.
int64_t cameraBitRate(const CardOptions& o, bool rear) {
    const int64_t asked = rear ? o.rearBitRate : o.frontBitRate;
    if (asked > 0) {
        return asked;
    }
    // The same bits per pixel as the camera writes at its own size, 30 frames per second.
    const PictureSize size = channelSize(o, rear);
    const int64_t pixels = int64_t(size.width) * size.height * o.fps;
    return rear ? kRearCameraBitRate * pixels / (1280 * 720 * 30)
                : kFrontCameraBitRate * pixels / (1920 * 1080 * 30);
}

bool parseBroken(const std::string& name, Broken& out) {
    for (const auto& e : kBrokenNames) {
        if (name == e.name) {
            out = e.kind;
            return true;
        }
    }
    return false;
}

Card generateCard(const CardOptions& o) {
    // libav logging is cut to errors.
    av_log_set_level(AV_LOG_ERROR);
    if (o.outDir.empty()) {
        throw CardError("no output folder given");
    }
    // The width must be a multiple of 16 and the height even; the even height is what lets draw
    // halve the chroma planes exactly.
    if (o.width < 64 || o.height < 64 || o.width > 4096 || o.height > 4096 || o.width % 16 ||
        o.height % 2) {
        throw CardError("picture size must be 64..4096 wide (a multiple of 16) and 64..4096 high "
                        "(even)");
    }
    // 0 × 0 means the rear uses the front's size.
    if ((o.rearWidth != 0 || o.rearHeight != 0) &&
        (o.rearWidth < 64 || o.rearHeight < 64 || o.rearWidth > 4096 || o.rearHeight > 4096 ||
         o.rearWidth % 16 || o.rearHeight % 2)) {
        throw CardError("rear picture size must be 64..4096 wide (a multiple of 16) and 64..4096 "
                        "high (even)");
    }
    if (o.fps < 1 || o.fps > 120) {
        throw CardError("frames per second must be between 1 and 120");
    }
    if (o.bFrames < 0 || o.bFrames > 16) {
        throw CardError("B-frames must be between 0 and 16");
    }
    if (o.frontBitRate < 0 || o.rearBitRate < 0 || o.frontBitRate > kMostBitRate ||
        o.rearBitRate > kMostBitRate) {
        throw CardError("bit rates must be between 0 (the camera's) and 200 Mbit/s");
    }
    if (o.footage == Footage::Flat && (o.frontBitRate || o.rearBitRate)) {
        throw CardError("bit rates are for camera footage; flat footage has constant quality");
    }
    Card card;
    card.root = o.outDir;
    card.recordings = planCard(o);
    const int total = int(card.recordings.size());
    // broken[k] applies to recording k, so the list cannot be longer than the list of recordings.
    if (int(o.broken.size()) > total) {
        throw CardError("more broken variants than recordings");
    }
    for (int i : o.frontOnly) {
        if (i < 0 || i >= total) {
            throw CardError("front-only index out of range: " + std::to_string(i));
        }
    }

    // Filesystem errors are rethrown as CardError, so callers catch a single type.
    try {
        fs::create_directories(o.outDir / "Movie");
        fs::create_directories(o.outDir / "EventMovie");
        fs::create_directories(o.outDir / "Setup");
        std::ofstream ini(o.outDir / "Setup" / "ruredozi_setup.ini", std::ios::binary);
        ini << kIni;
        if (!ini.flush()) {
            throw CardError("cannot write the settings file");
        }
    } catch (const fs::filesystem_error& e) {
        throw CardError(e.what());
    }

    for (int k = 0; k < total; ++k) {
        Recording& r = card.recordings[size_t(k)];
        const fs::path folder = o.outDir / (r.event ? "EventMovie" : "Movie");
        r.front = folder / ("drf0_" + r.stamp + ".mp4");
        bool rear = true;
        // Recording k gets no rear file if its index appears anywhere in frontOnly.
        for (int i : o.frontOnly) {
            rear = rear && i != k;
        }
        if (rear) {
            r.rear = folder / ("drf1_" + r.stamp + ".mp4");
        }
    }

    // One job per channel, front and rear of a recording next to each other so that
    // they are encoded at the same time.
    struct Job {
        int recording;
        Channel channel;
    };
    std::vector<Job> jobs;
    for (int k = 0; k < total; ++k) {
        jobs.push_back({k, Channel::Front});
        if (!card.recordings[size_t(k)].rear.empty()) {
            jobs.push_back({k, Channel::Rear});
        }
    }
    const int jobCount = int(jobs.size());
    // Workers take jobs by next++, so each job runs exactly once; setting next to jobCount stops
    // new jobs being taken.
    std::atomic<int> next{0};
    std::mutex errorLock;
    std::string error;
    auto worker = [&] {
        for (int j = next++; j < jobCount; j = next++) {
            try {
                const int k = jobs[size_t(j)].recording;
                const bool front = jobs[size_t(j)].channel == Channel::Front;
                const Recording& r = card.recordings[size_t(k)];
                // Process id, recording and channel make each scratch name unique to its job and
                // run.
                const fs::path scratch =
                    o.outDir / (".cardgen-" + std::to_string(getpid()) + "-" + std::to_string(k) +
                                (front ? "-0" : "-1") + ".mp4");
                const bool timeRecords = o.timeRecords != TimeRecords::None;
                const Broken* broken = size_t(k) < o.broken.size() ? &o.broken[size_t(k)] : nullptr;
                if (front) {
                    const std::vector<uint8_t> udat = buildUdat(r.samples, timeRecords);
                    std::vector<uint8_t> file = makeChannel(o, r, k, Channel::Front, udat, scratch);
                    if (broken) {
                        // The udat box is at the file's end. The offset passed on is udat start +
                        // 8, then 4 bytes per sample when time records are on, then + 8 more: 60
                        // samples give udatAt + 256.
                        const size_t udatAt = file.size() - udat.size();
                        const size_t gpsAt =
                            udatAt + 8 + ((timeRecords ? 4 * r.samples.size() : 0) + 8);
                        breakFront(*broken, file, udat.size(), gpsAt);
                    }
                    writeFile(r.front, file);
                } else {
                    std::vector<uint8_t> file = makeChannel(o, r, k, Channel::Rear, {}, scratch);
                    if (broken) {
                        breakRear(*broken, file);
                    }
                    writeFile(r.rear, file);
                }
            } catch (const std::exception& e) {
                std::lock_guard lock(errorLock);
                if (error.empty()) {
                    error = e.what();
                }
                next = jobCount;
            }
        }
    };
    std::vector<std::thread> threads;
    // The calling thread is one of the n workers: at least one, and never more than there are
    // jobs.
    const int n = std::max(1, std::min(o.parallel, jobCount));
    for (int i = 1; i < n; ++i) {
        threads.emplace_back(worker);
    }
    worker();
    for (std::thread& t : threads) {
        t.join();
    }
    // The error is thrown only after every thread has joined, so no worker outlives card or the
    // options.
    if (!error.empty()) {
        throw CardError(error);
    }
    return card;
}

} // namespace kv::cardgen
