// The card generator writes real recordings in the recorder's layout: these
// tests decode them with libavformat/libavcodec and read their boxes byte by byte.
#include "tools/cardgen/CardGenerator.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace kv::cardgen;

namespace {

// A missing or unreadable file gives an empty vector, because the stream iterator starts at end.
std::vector<uint8_t> readAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// MP4 box sizes are big-endian. For example, bytes 00 00 00 18 give 24.
uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The directory name is unique per process and name. Leftovers are removed, but the directory is
// not created; the generator is left to make it.
fs::path freshDir(const std::string& name) {
    const fs::path dir =
        fs::temp_directory_path() / ("kv-cardgen-test-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(dir);
    return dir;
}

struct TopBox {
    std::string type;
    size_t start, size;
};

// The walk follows each box's size field from offset 0. A size below 8 is still recorded but ends
// the walk, since stepping by it would stall or misread. A last box whose size runs past the file
// end is recorded as declared.
std::vector<TopBox> topLevelBoxes(const std::vector<uint8_t>& f) {
    std::vector<TopBox> out;
    for (size_t pos = 0; pos + 8 <= f.size();) {
        const size_t size = be32(&f[pos]);
        out.push_back({std::string(reinterpret_cast<const char*>(&f[pos + 4]), 4), pos, size});
        if (size < 8) {
            break;
        }
        pos += size;
    }
    return out;
}

// What libavformat and libavcodec make of a file.
struct Probe {
    bool opened = false;
    int videoStreams = 0, audioStreams = 0;
    int width = 0, height = 0;
    AVRational frameRate{0, 1};
    double duration = 0;
    std::vector<int> frameNumbers; // read back from each decoded picture
    double meanU = 0, meanV = 0;   // of the first picture
    int profile = FF_PROFILE_UNKNOWN;
    int64_t videoBytes = 0;     // all video packets
    std::vector<int> keyFrames; // display indices of the key frames
    int bFrames = 0;            // decoded pictures of type B
};

// opened is true only once stream info is found. If several video streams exist, the last one's
// properties and index win. Duration is converted from AV_TIME_BASE units to seconds. Only with
// decode are pictures, key frames, B-frames and packet bytes gathered.
Probe probe(const fs::path& path, bool decode) {
    Probe r;
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) {
        return r;
    }
    r.opened = avformat_find_stream_info(fmt, nullptr) >= 0;
    int video = -1;
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVCodecParameters* par = fmt->streams[i]->codecpar;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
            ++r.videoStreams;
            video = int(i);
            r.width = par->width;
            r.height = par->height;
            r.frameRate = fmt->streams[i]->avg_frame_rate;
            r.profile = par->profile;
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            ++r.audioStreams;
        }
    }
    r.duration = double(fmt->duration) / AV_TIME_BASE;
    if (decode && video >= 0) {
        const AVCodecParameters* par = fmt->streams[video]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(ctx, par);
        avcodec_open2(ctx, codec, nullptr);
        AVPacket* pkt = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        // Every picture the decoder has ready is drained. Key frame indices are the count of
        // pictures taken before each one, which is display order.
        auto take = [&] {
            while (avcodec_receive_frame(ctx, frame) == 0) {
                if (r.frameNumbers.empty()) {
                    long su = 0, sv = 0;
                    // The chroma planes are read at half width and height, as in 4:2:0 pictures.
                    for (int y = 0; y < frame->height / 2; ++y) {
                        for (int x = 0; x < frame->width / 2; ++x) {
                            su += frame->data[1][y * frame->linesize[1] + x];
                            sv += frame->data[2][y * frame->linesize[2] + x];
                        }
                    }
                    // For 640×480 this is 320 × 240 = 76800 chroma samples per plane.
                    const double n = double(frame->width / 2) * (frame->height / 2);
                    r.meanU = su / n;
                    r.meanV = sv / n;
                }
                if (frame->key_frame) {
                    r.keyFrames.push_back(int(r.frameNumbers.size()));
                }
                r.bFrames += frame->pict_type == AV_PICTURE_TYPE_B;
                r.frameNumbers.push_back(readFrameNumber(frame->data[0], frame->linesize[0],
                                                         frame->width, frame->height));
            }
        };
        while (av_read_frame(fmt, pkt) >= 0) {
            if (pkt->stream_index == video) {
                r.videoBytes += pkt->size;
                avcodec_send_packet(ctx, pkt);
                take();
            }
            av_packet_unref(pkt);
        }
        // The null packet flushes the decoder, so pictures held back for reordering come out too.
        // Without it the last ones would be missing from frameNumbers.
        avcodec_send_packet(ctx, nullptr);
        take();
        av_frame_free(&frame);
        av_packet_free(&pkt);
        avcodec_free_context(&ctx);
    }
    avformat_close_input(&fmt);
    return r;
}

// The fields of an RMC sentence, after checking its checksum.
std::vector<std::string> rmcFields(const std::string& s) {
    // The checksum is the XOR of every byte between '$' and '*', compared with the two hex digits
    // after '*'. The size check allows nothing after them.
    EXPECT_EQ(s.rfind("$GPRMC,", 0), 0u) << s;
    const size_t star = s.find('*');
    EXPECT_NE(star, std::string::npos) << s;
    uint8_t sum = 0;
    for (size_t i = 1; i < star; ++i) {
        sum ^= uint8_t(s[i]);
    }
    EXPECT_EQ(std::strtoul(s.substr(star + 1).c_str(), nullptr, 16), sum) << s;
    EXPECT_EQ(s.size(), star + 3) << s;
    std::vector<std::string> fields;
    std::string body = s.substr(7, star - 7);
    size_t pos = 0;
    for (;;) {
        const size_t comma = body.find(',', pos);
        // For the last field comma is npos, and substr then takes the rest of the body. Empty
        // fields between commas are kept, so positions stay fixed.
        fields.push_back(body.substr(pos, comma - pos));
        if (comma == std::string::npos) {
            break;
        }
        pos = comma + 1;
    }
    return fields;
}

// The first degreeDigits characters are whole degrees and the rest are minutes. For example,
// "3725.8943" with 2 gives 37 + 25.8943/60 = 37.431572. S and W make it negative.
double angle(const std::string& text, int degreeDigits, const std::string& hemisphere) {
    const double v = std::atof(text.substr(0, size_t(degreeDigits)).c_str()) +
                     std::atof(text.substr(size_t(degreeDigits)).c_str()) / 60.0;
    return hemisphere == "S" || hemisphere == "W" ? -v : v;
}

// This is a flat approximation: 111320 m per degree of latitude, with longitude scaled by the
// cosine of the first latitude. For example, 0.0001° of latitude is 11.132 m.
double distanceMetres(double lat1, double lon1, double lat2, double lon2) {
    const double k = 3.14159265358979 / 180;
    const double dy = (lat2 - lat1) * 111320.0;
    const double dx = (lon2 - lon1) * 111320.0 * std::cos(lat1 * k);
    return std::hypot(dx, dy);
}

class GeneratedCard : public ::testing::Test {
protected:
    // The card is generated once and shared by every GeneratedCard test: two normal recordings and
    // one event recording, each 4 s at 10 fps with 2 samples per second. frontOnly {2} makes the
    // third recording front-only, as checked below.
    static void SetUpTestSuite() {
        options = new CardOptions;
        options->outDir = freshDir("card");
        options->normalCount = 2;
        options->eventCount = 1;
        options->seconds = 4;
        options->fps = 10;
        options->samplesPerSecond = 2;
        options->frontOnly = {2};
        card = new Card(generateCard(*options));
    }
    static void TearDownTestSuite() {
        // The card's files are removed before the objects describing them are freed.
        fs::remove_all(options->outDir);
        delete card;
        delete options;
    }
    static CardOptions* options;
    static Card* card;
};
CardOptions* GeneratedCard::options = nullptr;
Card* GeneratedCard::card = nullptr;

TEST_F(GeneratedCard, LaysOutFoldersNamesAndSettingsFile) {
    ASSERT_EQ(card->recordings.size(), 3u);
    // Recordings follow each other in time; the event recording sits in EventMovie/.
    const char* stamps[] = {"20240315_093000", "20240315_093004", "20240315_093008"};
    int events = 0;
    for (size_t i = 0; i < 3; ++i) {
        const Recording& r = card->recordings[i];
        EXPECT_EQ(r.stamp, stamps[i]);
        const std::string folder = r.event ? "EventMovie" : "Movie";
        events += r.event;
        EXPECT_EQ(r.front, options->outDir / folder / ("drf0_" + r.stamp + ".mp4"));
        EXPECT_TRUE(fs::is_regular_file(r.front));
        if (i == 2) {
            EXPECT_TRUE(r.rear.empty());
            EXPECT_FALSE(fs::exists(options->outDir / folder / ("drf1_" + r.stamp + ".mp4")));
        } else {
            EXPECT_EQ(r.rear, options->outDir / folder / ("drf1_" + r.stamp + ".mp4"));
            EXPECT_TRUE(fs::is_regular_file(r.rear));
        }
    }
    EXPECT_EQ(events, 1);

    // Each line must end in CR LF. "[name]" opens a section. Every other line must read "key=
    // value ;", and only its key is kept, in order.
    std::ifstream ini(options->outDir / "Setup" / "ruredozi_setup.ini", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(ini)), {});
    std::map<std::string, std::vector<std::string>> sections;
    std::string section;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find("\r\n", pos);
        ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
        const std::string line = text.substr(pos, end - pos);
        pos = end + 2;
        if (line.front() == '[') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const size_t eq = line.find('=');
        ASSERT_NE(eq, std::string::npos) << line;
        EXPECT_EQ(line.substr(eq + 1, 1), " ") << line;
        EXPECT_EQ(line.substr(line.size() - 2), " ;") << line;
        sections[section].push_back(line.substr(0, eq));
    }
    const std::map<std::string, std::vector<std::string>> expected = {
        {"G_Sensor", {"X_Value", "Y_Value", "Z_Value"}},
        {"WorldClock", {"UTC_Time"}},
        {"Camera", {"RearCamUsed"}},
        {"Warning", {"WarningMentUse"}},
        {"UserData", {"CarNumber", "UserName"}},
        {"FPS", {"1CH_FPS", "2CH_FPS"}},
        {"BITRATE", {"1CH_BitRate", "2CH_BitRate"}},
        {"Mirror", {"1CH_Horizontal", "1CH_Vertical", "2CH_Horizontal", "2CH_Vertical"}},
        {"Setting", {"Auto_Parking", "Auto_Gain", "Metering", "Brightness", "Contrast"}},
    };
    // The comparison is exact: section names, keys and key order all must match.
    EXPECT_EQ(sections, expected);
}

TEST_F(GeneratedCard, FilesDecodeAtTheAskedSizeRateAndLength) {
    for (const Recording& r : card->recordings) {
        const Probe front = probe(r.front, true);
        ASSERT_TRUE(front.opened) << r.front;
        EXPECT_EQ(front.videoStreams, 1);
        EXPECT_EQ(front.audioStreams, 1) << "the front channel has sound";
        EXPECT_EQ(front.width, 640);
        EXPECT_EQ(front.height, 480);
        // The frame rate is compared as num == 10·den, so 10/1 and 20/2 both pass.
        EXPECT_EQ(front.frameRate.num, 10 * front.frameRate.den);
        EXPECT_NEAR(front.duration, 4.0, 0.1);
        // 4 s × 10 fps = 40 decoded pictures, which also needs the flush in probe.
        EXPECT_EQ(front.frameNumbers.size(), 40u);
        if (r.rear.empty()) {
            continue;
        }
        const Probe rear = probe(r.rear, true);
        ASSERT_TRUE(rear.opened) << r.rear;
        EXPECT_EQ(rear.videoStreams, 1);
        EXPECT_EQ(rear.audioStreams, 0) << "the rear channel has no sound";
        EXPECT_EQ(rear.width, 640);
        EXPECT_EQ(rear.height, 480);
        EXPECT_EQ(rear.frameNumbers.size(), 40u);
    }
}

TEST_F(GeneratedCard, FrameNumbersReadBackFromBothChannels) {
    const Recording& r = card->recordings[0];
    const Probe front = probe(r.front, true);
    const Probe rear = probe(r.rear, true);
    ASSERT_EQ(front.frameNumbers.size(), 40u);
    ASSERT_EQ(rear.frameNumbers.size(), 40u);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(front.frameNumbers[size_t(i)], i);
        EXPECT_EQ(rear.frameNumbers[size_t(i)], i);
    }
    // Plainly different pictures: the front is blue, the rear orange-red.
    EXPECT_GT(front.meanU, 135);
    EXPECT_LT(rear.meanU, 120);
    EXPECT_GT(rear.meanV, front.meanV + 30);
}

TEST_F(GeneratedCard, HeaderIsTheRecordersAndUdatIsTheLastBox) {
    // The 24-byte ftyp box has major brand mp42, minor version 0 and compatible brands mp42 and
    // isom. The box at offset 24 must be mdat, its type at 28.
    static const uint8_t header[24] = {0, 0, 0, 24, 'f', 't', 'y', 'p', 'm', 'p', '4', '2',
                                       0, 0, 0, 0,  'm', 'p', '4', '2', 'i', 's', 'o', 'm'};
    for (const Recording& r : card->recordings) {
        for (const fs::path& path : {r.front, r.rear}) {
            if (path.empty()) {
                continue;
            }
            const std::vector<uint8_t> f = readAll(path);
            ASSERT_GT(f.size(), 1024u);
            EXPECT_EQ(std::memcmp(f.data(), header, 24), 0) << path;
            EXPECT_EQ(std::memcmp(&f[28], "mdat", 4), 0) << path;
            const std::vector<TopBox> boxes = topLevelBoxes(f);
            std::vector<std::string> types;
            for (const TopBox& b : boxes) {
                types.push_back(b.type);
            }
            const bool front = path == r.front;
            const std::vector<std::string> expected =
                front ? std::vector<std::string>{"ftyp", "mdat", "moov", "udat"}
                      : std::vector<std::string>{"ftyp", "mdat", "moov"};
            EXPECT_EQ(types, expected) << path;
            // The last box ending exactly at the file end shows udat is last with nothing
            // trailing.
            EXPECT_EQ(boxes.back().start + boxes.back().size, f.size()) << path;
        }
    }
}

TEST_F(GeneratedCard, UdatHoldsOneRecordPerSample) {
    for (const Recording& r : card->recordings) {
        const std::vector<uint8_t> f = readAll(r.front);
        const TopBox udat = topLevelBoxes(f).back();
        const uint8_t* u = &f[udat.start];
        // Each of the three inner boxes must be 8 + record × n bytes. For n = 8 that is TIME 40,
        // GPSI 808 and SENS 136, so udat is 8 + 40 + 808 + 136 = 992.
        const size_t n = 8; // 4 seconds at 2 samples per second
        ASSERT_EQ(r.samples.size(), n);
        struct Inner {
            const char* tag;
            size_t record;
        } inner[] = {{"TIME", 4}, {"GPSI", 100}, {"SENS", 16}};
        size_t at = 8;
        const uint8_t* payload[3];
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(std::memcmp(u + at + 4, inner[k].tag, 4), 0);
            EXPECT_EQ(be32(u + at), 8 + inner[k].record * n) << inner[k].tag;
            payload[k] = u + at + 8;
            // Each step moves by the box's own size field. Ending exactly at udat.size shows the
            // three boxes fill the area with no gap or overrun.
            at += be32(u + at);
        }
        EXPECT_EQ(at, udat.size);
        for (size_t i = 0; i < n; ++i) {
            uint32_t ms;
            // Sample times are read in host byte order, unlike the big-endian box sizes. At 2
            // samples per second, sample i is at i × 500 ms.
            std::memcpy(&ms, payload[0] + 4 * i, 4);
            EXPECT_EQ(ms, i * 500);
            const char* gps = reinterpret_cast<const char*>(payload[1] + 100 * i);
            EXPECT_EQ(std::string(gps), r.samples[i].rmc);
            EXPECT_LT(std::strlen(gps), 100u);
            float g[3];
            // Each 16-byte sensor record holds X, Y and Z floats at 0, 4 and 8, with the event
            // byte at 13.
            std::memcpy(g, payload[2] + 16 * i, 12);
            EXPECT_EQ(g[0], r.samples[i].gx);
            EXPECT_EQ(g[1], r.samples[i].gy);
            EXPECT_EQ(g[2], r.samples[i].gz);
            EXPECT_EQ(char(payload[2][16 * i + 13]), r.samples[i].event);
        }
    }
}

TEST_F(GeneratedCard, GpsSentencesAreValidAndMatchTheFileName) {
    for (const Recording& r : card->recordings) {
        std::tm tm{};
        // The file name's stamp is taken as UTC via timegm, so the sentence times are checked
        // against it without a time zone.
        strptime(r.stamp.c_str(), "%Y%m%d_%H%M%S", &tm);
        const time_t start = timegm(&tm);
        for (size_t i = 0; i < r.samples.size(); ++i) {
            const Sample& s = r.samples[i];
            const std::vector<std::string> f = rmcFields(s.rmc);
            ASSERT_EQ(f.size(), 12u) << s.rmc;
            // Sample i falls at start + i/2 s, and odd samples carry .50. For example, stamp
            // 20240315_093000 and sample 3 give time 093001.50 and date 150324.
            const time_t at = start + time_t(i / 2);
            std::tm utc{};
            gmtime_r(&at, &utc);
            char hms[16], dmy[16];
            std::strftime(hms, sizeof hms, "%H%M%S", &utc);
            std::strftime(dmy, sizeof dmy, "%d%m%y", &utc);
            EXPECT_EQ(f[0], std::string(hms) + (i % 2 ? ".50" : ".00"));
            EXPECT_EQ(f[8], dmy);
            EXPECT_EQ(f[1], s.fix ? "A" : "V");
            if (!s.fix) {
                continue;
            }
            EXPECT_NEAR(angle(f[2], 2, f[3]), s.latitude, 2e-6);
            EXPECT_NEAR(angle(f[4], 3, f[5]), s.longitude, 2e-6);
            // Speed is in knots and converted at 1.852 km/h per knot. Position, speed and course
            // are checked only for samples with a fix.
            EXPECT_NEAR(std::atof(f[6].c_str()) * 1.852, s.speedKmh, 1e-9);
            EXPECT_NEAR(std::atof(f[7].c_str()), s.course, 1e-9);
        }
    }
    // The receiver has no fix for the card's first samples.
    EXPECT_FALSE(card->recordings[0].samples[0].fix);
    EXPECT_TRUE(card->recordings[0].samples[5].fix);
}

TEST(CardDrive, TrackIsContinuousAndBelievable) {
    // planCard gives the plan without writing files. 480 samples = 8 recordings × 60 s, so each
    // sample here is one second after the last.
    CardOptions o;
    o.normalCount = 6;
    o.eventCount = 2;
    o.seconds = 60;
    const std::vector<Recording> recs = planCard(o);
    std::vector<Sample> all;
    for (const Recording& r : recs) {
        all.insert(all.end(), r.samples.begin(), r.samples.end());
    }
    ASSERT_EQ(all.size(), 480u);
    EXPECT_NEAR(all[3].latitude, 37.431572, 1e-9);
    EXPECT_NEAR(all[3].longitude, 127.169215, 1e-9);
    double top = 0;
    // Starting at 4 makes every compared pair begin at all[3], the first sample whose position is
    // pinned above.
    for (size_t i = 4; i < all.size(); ++i) {
        const Sample &a = all[i - 1], &b = all[i];
        top = std::max(top, b.speedKmh);
        // Moved as far as the speeds say (one second apart), never jumping.
        const double moved = distanceMetres(a.latitude, a.longitude, b.latitude, b.longitude);
        // The distance must match the mean speed over one second. For example, 36 and 54 km/h give
        // 45/3.6 = 12.5 m, within 2.5 m.
        EXPECT_NEAR(moved, (a.speedKmh + b.speedKmh) / 2 / 3.6, 2.5) << i;
        if (a.speedKmh > 30 && b.speedKmh > 30) {
            // The course points where the car goes.
            const double k = 3.14159265358979 / 180;
            const double bearing =
                std::atan2((b.longitude - a.longitude) * std::cos(a.latitude * k),
                           b.latitude - a.latitude) /
                k;
            // remainder wraps the difference into ±180°. For example, a bearing of 359° against a
            // course of 1° gives -2°.
            const double diff = std::remainder(bearing - (a.course + b.course) / 2, 360.0);
            EXPECT_LT(std::fabs(diff), 8.0) << i;
        }
        // G values around (0, 0, 1).
        EXPECT_LT(std::fabs(b.gz - 1.0), 0.5);
        EXPECT_LT(std::fabs(b.gy), 0.6);
    }
    EXPECT_GT(top, 100.0);
    EXPECT_LT(top, 115.0);
    EXPECT_EQ(all.back().speedKmh, 0.0) << "the drive ends standing";
    // Each event recording holds a hard-braking spike marked in its event byte.
    int spikes = 0;
    for (const Recording& r : recs) {
        bool spike = false;
        for (const Sample& s : r.samples) {
            // A spike is a sample at or below -1.5 g on X with event '3'. It must appear in every
            // event recording and in no normal one.
            spike = spike || (s.gx <= -1.5f && s.event == '3');
        }
        EXPECT_EQ(spike, r.event);
        spikes += spike;
        if (r.event) {
            EXPECT_EQ(r.samples[0].event, '2');
        }
        for (const Sample& s : r.samples) {
            EXPECT_TRUE(s.event == '1' || s.event == '2' || s.event == '3' ||
                        (s.event >= 'A' && s.event <= 'U'))
                << int(s.event);
        }
    }
    EXPECT_EQ(spikes, 2);
}

TEST(CardGenerator, SameArgumentsGiveSameBytes) {
    // Each footage kind is generated twice into separate folders, and both must give identical
    // bytes. Camera footage is also run with B-frames.
    for (const Footage footage : {Footage::Flat, Footage::Camera}) {
        SCOPED_TRACE(footage == Footage::Flat ? "flat" : "camera");
        CardOptions o;
        o.normalCount = 1;
        o.eventCount = 1;
        o.seconds = 2;
        o.fps = 15;
        o.footage = footage;
        o.bFrames = footage == Footage::Camera ? 2 : 0;
        o.outDir = freshDir("same-a");
        const Card a = generateCard(o);
        o.outDir = freshDir("same-b");
        const Card b = generateCard(o);
        for (size_t i = 0; i < a.recordings.size(); ++i) {
            EXPECT_EQ(readAll(a.recordings[i].front), readAll(b.recordings[i].front));
            EXPECT_EQ(readAll(a.recordings[i].rear), readAll(b.recordings[i].rear));
        }
        // Each recording has its own pictures and noise.
        EXPECT_NE(readAll(a.recordings[0].rear), readAll(a.recordings[1].rear));
        fs::remove_all(a.root);
        fs::remove_all(b.root);
    }
}

// Camera footage as cameras write it: H.264 High profile, a key frame every
// second and nowhere else, B-frames only when asked, the asked sizes and a bit
// rate near the asked (or the camera's) one, with the barcode readable in every
// picture of both channels through the texture and noise.
TEST(CardGenerator, CameraFootageIsEncodedTheWayCamerasWrite) {
    const struct {
        const char* name;
        int width, height, rearWidth, rearHeight, fps, seconds, bFrames;
        // A rate of 0 leaves the bit rate to cameraBitRate's own choice for the size. When either
        // rate is given, both asked rates are used.
        int64_t frontRate, rearRate; // 0: the camera's for the size
    } cases[] = {
        {"camera sizes", 1920, 1080, 1280, 720, 30, 2, 0, 0, 0},
        {"small, B-frames", 640, 480, 320, 240, 10, 3, 2, 0, 0},
        {"asked rates, B-frames", 640, 360, 480, 272, 15, 2, 3, 2'000'000, 700'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CardOptions o;
        o.normalCount = 1;
        o.seconds = c.seconds;
        o.fps = c.fps;
        o.width = c.width;
        o.height = c.height;
        o.rearWidth = c.rearWidth;
        o.rearHeight = c.rearHeight;
        o.footage = Footage::Camera;
        o.bFrames = c.bFrames;
        o.frontBitRate = c.frontRate;
        o.rearBitRate = c.rearRate;
        o.outDir = freshDir("camera");
        const Card card = generateCard(o);
        const Recording& r = card.recordings.at(0);
        const int frames = c.seconds * c.fps;
        std::vector<int> keys, numbers;
        for (int k = 0; k < c.seconds; ++k) {
            // There is one key frame per second. For example, 15 fps for 2 s gives key frames {0,
            // 15}.
            keys.push_back(k * c.fps);
        }
        for (int i = 0; i < frames; ++i) {
            numbers.push_back(i);
        }
        for (const bool rear : {false, true}) {
            SCOPED_TRACE(rear ? "rear" : "front");
            const Probe p = probe(rear ? r.rear : r.front, true);
            ASSERT_TRUE(p.opened);
            EXPECT_EQ(p.profile, FF_PROFILE_H264_HIGH);
            EXPECT_EQ(p.width, rear ? c.rearWidth : c.width);
            EXPECT_EQ(p.height, rear ? c.rearHeight : c.height);
            EXPECT_EQ(p.audioStreams, rear ? 0 : 1);
            EXPECT_EQ(p.frameNumbers, numbers);
            EXPECT_EQ(p.keyFrames, keys);
            if (c.bFrames > 0) {
                EXPECT_GT(p.bFrames, frames / 3);
            } else {
                EXPECT_EQ(p.bFrames, 0);
            }
            const double asked = double(cameraBitRate(o, rear));
            // The default scales 12 Mbit/s for 1920×1080 front and 6 Mbit/s for 1280×720 rear by
            // area, then by fps/30. For example, a 640×480 front at 10 fps gives 12e6 ×
            // 307200/2073600 / 3 ≈ 592593.
            const double expected = c.frontRate || c.rearRate
                                        ? double(rear ? c.rearRate : c.frontRate)
                                        : (rear ? 6e6 * c.rearWidth * c.rearHeight / (1280 * 720)
                                                : 12e6 * c.width * c.height / (1920 * 1080)) *
                                              c.fps / 30;
            EXPECT_NEAR(asked, expected, 1.0); // whole bits per second
            const double rate = double(p.videoBytes) * 8 / c.seconds;
            // The measured rate is all video packet bytes × 8 over the length, and must be within
            // 30% of the asked rate.
            EXPECT_NEAR(rate, asked, 0.3 * asked);
        }
        fs::remove_all(card.root);
    }
}

TEST(CardGenerator, LargerPictureSizes) {
    CardOptions o;
    o.normalCount = 1;
    o.seconds = 1;
    o.fps = 5;
    o.width = 1280;
    o.height = 720;
    o.outDir = freshDir("720p");
    const Card c = generateCard(o);
    for (const fs::path& p : {c.recordings[0].front, c.recordings[0].rear}) {
        const Probe pr = probe(p, true);
        EXPECT_EQ(pr.width, 1280);
        EXPECT_EQ(pr.height, 720);
        ASSERT_EQ(pr.frameNumbers.size(), 5u);
        EXPECT_EQ(pr.frameNumbers[4], 4);
    }
    fs::remove_all(c.root);
}

TEST(CardGenerator, EachBrokenVariantBreaksExactlyOneThing) {
    const std::vector<Broken> kinds = {
        Broken::Truncated,   Broken::NoUdat,    Broken::WrongBrand, Broken::RearWrongBrand,
        Broken::UdatOverrun, Broken::Front1024, Broken::Rear1024};
    CardOptions o;
    // There is one recording per broken kind in list order, plus a last whole one for reference.
    o.normalCount = int(kinds.size()) + 1;
    o.seconds = 1;
    o.fps = 5;
    o.broken = kinds;
    o.outDir = freshDir("broken");
    const Card c = generateCard(o);
    // The recording after the broken ones is whole and serves as the reference
    // (files of the same length differ only in their creation time).
    const std::vector<uint8_t> goodFront = readAll(c.recordings.back().front);
    const std::vector<uint8_t> goodRear = readAll(c.recordings.back().rear);
    // The good front's udat size is what a front without udat should be missing.
    const size_t udatSize = topLevelBoxes(goodFront).back().size;
    for (size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(brokenName(kinds[i]));
        const std::vector<uint8_t> front = readAll(c.recordings[i].front);
        const std::vector<uint8_t> rear = readAll(c.recordings[i].rear);
        std::vector<std::string> types;
        for (const TopBox& b : topLevelBoxes(front)) {
            types.push_back(b.type);
        }
        switch (kinds[i]) {
        case Broken::Truncated:
            EXPECT_EQ(types, (std::vector<std::string>{"ftyp", "mdat"}));
            // The truncated front ends right after mdat: 24 bytes of ftyp plus mdat's own size.
            EXPECT_EQ(front.size(), 24 + size_t(be32(&front[24])));
            EXPECT_EQ(rear.size(), goodRear.size());
            break;
        case Broken::NoUdat:
            EXPECT_EQ(types, (std::vector<std::string>{"ftyp", "mdat", "moov"}));
            EXPECT_EQ(front.size(), goodFront.size() - udatSize);
            // Without udat the file must still open in libavformat, so only the user-data area is
            // missing.
            EXPECT_TRUE(probe(c.recordings[i].front, false).opened);
            break;
        case Broken::WrongBrand:
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(&front[8]), 4), "isom");
            EXPECT_EQ(front.size(), goodFront.size());
            EXPECT_EQ(rear.size(), goodRear.size());
            break;
        case Broken::RearWrongBrand:
            // Only the rear's second compatible brand, bytes 20 to 23, changes. Its first 20 bytes
            // stay those of the good rear.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(&rear[20]), 4), "avc1");
            EXPECT_EQ(std::memcmp(rear.data(), goodRear.data(), 20), 0);
            EXPECT_EQ(rear.size(), goodRear.size());
            EXPECT_EQ(front.size(), goodFront.size());
            break;
        case Broken::UdatOverrun: {
            const TopBox udat = topLevelBoxes(front).back();
            ASSERT_EQ(udat.type, "udat");
            // GPSI starts after TIME, whose size is at udat.start + 8. Its declared end must lie
            // past udat's end.
            const size_t gps = udat.start + 8 + be32(&front[udat.start + 8]);
            EXPECT_EQ(std::memcmp(&front[gps + 4], "GPSI", 4), 0);
            EXPECT_GT(gps + be32(&front[gps]), udat.start + udat.size);
            break;
        }
        case Broken::Front1024:
            EXPECT_EQ(front.size(), 1024u);
            EXPECT_EQ(rear.size(), goodRear.size());
            break;
        case Broken::Rear1024:
            EXPECT_EQ(rear.size(), 1024u);
            EXPECT_EQ(front.size(), goodFront.size());
            break;
        }
    }
    fs::remove_all(c.root);
}

TEST(CardGenerator, RefusesBadOptions) {
    // Each change breaks one option of the defaults, and generateCard must throw CardError for
    // every one.
    const std::vector<std::function<void(CardOptions&)>> bad = {
        [](CardOptions& o) { o.start = "2024-03-15 09:30"; },
        [](CardOptions& o) { o.start = "20241315_093000"; },
        [](CardOptions& o) { o.width = 100; },
        [](CardOptions& o) { o.fps = 0; },
        [](CardOptions& o) { o.seconds = 0; },
        [](CardOptions& o) { o.frontOnly = {9}; },
        [](CardOptions& o) { o.outDir.clear(); },
        [](CardOptions& o) {
            o.rearWidth = 100;
            o.rearHeight = 100;
        },
        [](CardOptions& o) { o.rearWidth = 320; },
        [](CardOptions& o) { o.bFrames = -1; },
        [](CardOptions& o) { o.frontBitRate = 1'000'000; }, // flat footage has no bit rate
        [](CardOptions& o) {
            o.footage = Footage::Camera;
            o.rearBitRate = -1;
        },
    };
    for (const auto& change : bad) {
        CardOptions o;
        o.outDir = freshDir("bad");
        change(o);
        EXPECT_THROW(generateCard(o), CardError);
        fs::remove_all(freshDir("bad"));
    }
}

TEST(CardGeneratorCommand, WritesACardAndRejectsUnknownOptions) {
    const fs::path dir = freshDir("cli");
    // The 1 s recordings start at 23:59:59, so the event recording's stamp rolls over to the next
    // day. --front-only 1 leaves that second recording without a rear file.
    const std::string ok = std::string(KV_CARDGEN_EXE) + " --out " + dir.string() +
                           " --normal 1 --event 1 --seconds 1 --fps 5 --front-only 1" +
                           " --start 20100422_235959 > /dev/null";
    ASSERT_EQ(std::system(ok.c_str()), 0);
    EXPECT_TRUE(fs::exists(dir / "Movie" / "drf0_20100422_235959.mp4"));
    EXPECT_TRUE(fs::exists(dir / "Movie" / "drf1_20100422_235959.mp4"));
    EXPECT_TRUE(fs::exists(dir / "EventMovie" / "drf0_20100423_000000.mp4"));
    EXPECT_FALSE(fs::exists(dir / "EventMovie" / "drf1_20100423_000000.mp4"));
    const std::string bad =
        std::string(KV_CARDGEN_EXE) + " --out " + dir.string() + " --colour blue 2> /dev/null";
    // An unknown option must make the command exit with status 2.
    EXPECT_EQ(WEXITSTATUS(std::system(bad.c_str())), 2);
    fs::remove_all(dir);

    const std::string camera = std::string(KV_CARDGEN_EXE) + " --out " + dir.string() +
                               " --normal 1 --seconds 1 --fps 5 --size 320x240 --footage camera" +
                               " --rear-size 256x144 --bframes 1 --bitrate 900" +
                               " --rear-bitrate 300 > /dev/null";
    ASSERT_EQ(std::system(camera.c_str()), 0);
    const Probe front = probe(dir / "Movie" / "drf0_20240315_093000.mp4", true);
    const Probe rear = probe(dir / "Movie" / "drf1_20240315_093000.mp4", true);
    EXPECT_EQ(front.profile, FF_PROFILE_H264_HIGH);
    EXPECT_EQ(front.width, 320);
    EXPECT_EQ(rear.width, 256);
    EXPECT_EQ(rear.height, 144);
    EXPECT_GT(rear.bFrames, 0);
    // The front takes three times the rear's bits.
    EXPECT_NEAR(double(front.videoBytes) / double(rear.videoBytes), 3.0, 1.0);
    fs::remove_all(dir);
}

} // namespace
