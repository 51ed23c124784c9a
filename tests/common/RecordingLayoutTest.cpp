// The reader of the recorder's file layout, on bytes in memory and on real files.
#include "common/RecordingLayout.h"
#include "common/ByteOrder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace kv;
using Bytes = std::vector<uint8_t>;

// Appends an 8-byte box header (a 32-bit big-endian size field, then the 4-byte tag) and then
// `payload` zero bytes. The size field is passed separately so a test can make it disagree with
// the real length. For example, box(out, "free", 4, 12) adds 12 bytes.
void box(Bytes& out, const char* tag, size_t payload, uint32_t sizeField) {
    const size_t at = out.size();
    out.resize(at + 8 + payload, 0);
    bytes::putBigEndian32(&out[at], sizeField);
    std::memcpy(&out[at + 4], tag, 4);
}

// A user-data area of n samples; sample i's time record holds 100 * i, its GPS
// record "G<i>" and its sensor record X = i.
Bytes area(uint32_t n, uint32_t udatSizeField) {
    Bytes out;
    box(out, "udat", 0, udatSizeField);
    // The next box's header starts at the current end, so its payload starts 8 bytes later.
    const size_t timeAt = out.size() + 8;
    // Records take 4 bytes in TIME, 100 in GPSI and 16 in SENS, and each size field counts the
    // box's own header. For n = 3 the area is 8 + 20 + 308 + 56 = 392 bytes.
    box(out, "TIME", 4 * n, 8 + 4 * n);
    const size_t gpsAt = out.size() + 8;
    box(out, "GPSI", 100 * n, 8 + 100 * n);
    const size_t sensAt = out.size() + 8;
    box(out, "SENS", 16 * n, 8 + 16 * n);
    for (uint32_t i = 0; i < n; ++i) {
        bytes::putLittleEndian32(&out[timeAt + 4 * i], 100 * i);
        char text[16];
        std::snprintf(text, sizeof text, "G%u", unsigned(i));
        // The text is copied with its terminating zero; the rest of the 100-byte record stays
        // zero.
        std::memcpy(&out[gpsAt + 100 * i], text, std::strlen(text) + 1);
        const SensorRecord s = mp4::encodeSensorRecord({float(i), 0, 1, 'A'});
        std::memcpy(&out[sensAt + 16 * i], s.data(), s.size());
    }
    return out;
}

TEST(RecordingLayout, ByteOrders) {
    // The same eight bytes are read both ways: big-endian puts b[0] in the top byte, little-endian
    // in the bottom byte.
    const uint8_t b[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    EXPECT_EQ(bytes::bigEndian32(b), 0x01020304u);
    EXPECT_EQ(bytes::littleEndian32(b), 0x04030201u);
    EXPECT_EQ(bytes::bigEndian64(b), 0x0102030405060708ull);
    // 1.5f is 0x3FC00000; -2.25f is 0xC0100000.
    const uint8_t record[16] = {0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x10, 0xC0,
                                0x00, 0x00, 0x00, 0x00, 0xEE, '3',  0xEE, 0xEE};
    // The record holds x, y and z as little-endian floats at offsets 0, 4 and 8, and the event at
    // offset 13. Bytes 12, 14 and 15 are filler.
    const mp4::SensorReading r = mp4::decodeSensorRecord(record);
    EXPECT_EQ(r.x, 1.5f);
    EXPECT_EQ(r.y, -2.25f);
    EXPECT_EQ(r.z, 0.0f);
    EXPECT_EQ(r.event, '3');
    const SensorRecord back = mp4::encodeSensorRecord(r);
    // Only the three floats and the event byte are compared, so the encoder may write anything
    // into the filler bytes.
    EXPECT_EQ(std::memcmp(back.data(), record, 12), 0);
    EXPECT_EQ(back[13], '3');
    // NaN passes through as a NaN (the readout decides what to draw).
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(
        std::isnan(mp4::decodeSensorRecord(mp4::encodeSensorRecord({nan, 0, 0, 0}).data()).x));
}

TEST(RecordingLayout, Header) {
    uint8_t h[32] = {0,   0,   0, 24, 'f', 't', 'y', 'p', 'm', 'p', '4',
                     '2', 0,   0, 0,  0,   'm', 'p', '4', '2', 'i', 's',
                     'o', 'm', 0, 0,  1,   0,   'm', 'd', 'a', 't'};
    EXPECT_TRUE(mp4::headerMatches(h));
    // Changing one byte just after each listed offset must break the match, which shows that each
    // of those spots is checked.
    for (size_t at : {4u, 8u, 16u, 20u, 28u}) {
        uint8_t changed[32];
        std::memcpy(changed, h, 32);
        changed[at + 1] ^= 0x20;
        EXPECT_FALSE(mp4::headerMatches(changed)) << at;
    }
}

TEST(RecordingLayout, BoxWalk) {
    Bytes b;
    box(b, "free", 4, 12);
    box(b, "mdat", 16, 1); // 64-bit size follows
    bytes::putBigEndian64(&b[12 + 8], 24);
    box(b, "moov", 0, 0); // to the end
    // The 10 extra bytes show that a size-0 box takes everything that remains: the data is 12 + 24
    // + 8 + 10 = 54 bytes, so moov at 36 has size 18.
    b.resize(b.size() + 10);
    const auto free = mp4::boxAt(b.data(), 0, b.size());
    ASSERT_TRUE(free);
    EXPECT_TRUE(free->is("free"));
    EXPECT_EQ(free->size, 12u);
    // The 24-byte mdat starts at 12 and ends at 36, where moov begins.
    const auto mdat = mp4::boxAt(b.data(), 12, b.size());
    ASSERT_TRUE(mdat);
    EXPECT_EQ(mdat->header, 16u);
    EXPECT_EQ(mdat->size, 24u);
    const auto moov = mp4::boxAt(b.data(), 36, b.size());
    ASSERT_TRUE(moov);
    EXPECT_EQ(moov->size, b.size() - 36);
    // Past the end, below its header, a header cut off.
    EXPECT_FALSE(mp4::boxAt(b.data(), 0, 11));
    bytes::putBigEndian32(&b[0], 7);
    // A size field of 7 is smaller than the 8-byte header.
    EXPECT_FALSE(mp4::boxAt(b.data(), 0, b.size()));
    // Only 12 bytes are allowed from offset 12, so the 64-bit size after mdat's tag is cut off.
    EXPECT_FALSE(mp4::boxAt(b.data(), 12, 12 + 12));
}

TEST(RecordingLayout, SearchWindow) {
    struct Case {
        uint64_t fileSize;
        bool searched;
        uint64_t offset, request;
    };
    // The window grows with the file up to n = 468032 and is capped beyond.
    for (const Case& c :
         {Case{1022, false, 0, 0}, Case{1023, true, 512, 512}, Case{2000, true, 1001, 1000},
          Case{468031, true, 234016, 234016}, Case{468032, true, 17, 468016},
          Case{10000000, true, 10000001 - 468016, 468016},
          Case{(5ull << 30) + 1, true, (5ull << 30) + 2 - 468016, 468016}}) {
        SCOPED_TRACE(c.fileSize);
        // In every row, offset = size + 1 - request. Below the cap, request is half the size
        // rounded up (2000 gives 1000, 1023 gives 512). From 468032 bytes on it stays at 468016.
        // The 5 GiB row checks sizes beyond 32 bits.
        const auto w = mp4::userDataWindow(c.fileSize);
        ASSERT_EQ(w.has_value(), c.searched);
        if (w) {
            EXPECT_EQ(w->offset, c.offset);
            EXPECT_EQ(w->request, c.request);
            // Reading `request` bytes from `offset` yields the last request - 1 bytes.
            EXPECT_EQ(c.fileSize - w->offset, w->request - 1);
        }
    }
}

TEST(RecordingLayout, TagSearch) {
    // The result is where the box starts, four bytes before the tag, since the size field comes
    // first. A tag with fewer than four bytes before it is skipped.
    auto find = [](const std::string& text) {
        return mp4::findUserDataArea(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    };
    EXPECT_EQ(find("....udat...."), 0u);
    EXPECT_EQ(find("xxxxxuudat.."), 2u);     // the byte before the tag is a u
    EXPECT_EQ(find("udatudat...."), 0u);     // the tag at 0 has no size field
    EXPECT_EQ(find("..udat..udat"), 4u);     // the one at 2 neither: the next one counts
    EXPECT_EQ(find("1234udat5678udat"), 0u); // the first of two
    EXPECT_FALSE(find("...udat"));
    EXPECT_FALSE(find("no tag here at all"));
}

// The udat box's own size field is not relied on. Whether it is 0, too small or far too large, the
// inner boxes are read within the copied bytes.
TEST(RecordingLayout, AreaBoundByTheCopiedBytes) {
    const Bytes good = area(3, 32 + 120 * 3);
    struct Case {
        const char* name;
        Bytes bytes;
        mp4::AreaStatus status;
    };
    Bytes cut = good;
    cut.pop_back();
    Bytes badSens = good;
    // Offset 8 + 20 + 308 is where the SENS box starts, and + 4 is the first byte of its tag.
    badSens[8 + 20 + 308 + 4] = 'X';
    Bytes hugeTime = good;
    // Offset 8 is TIME's size field. 8 + 0xFFFFFFF8 wraps to 0 in 32-bit arithmetic, yet this must
    // still be reported as running past the 392 bytes.
    bytes::putBigEndian32(&hugeTime[8], 0xFFFFFFF8u);
    Bytes rtcd = good;
    // Offset 12 is TIME's tag. The case expects Ok with RTCD in its place.
    std::memcpy(&rtcd[12], "RTCD", 4);
    Bytes padded = good;
    padded.resize(padded.size() + 50, 0xAB);
    // "One byte short" leaves SENS's last record incomplete. The first 15 bytes hold the udat
    // header and only 7 of TIME's 8 header bytes.
    for (const Case& c : {Case{"whole", good, mp4::AreaStatus::Ok},
                          Case{"size field 0", area(3, 0), mp4::AreaStatus::Ok},
                          Case{"size field understated", area(3, 20), mp4::AreaStatus::Ok},
                          Case{"size field overstated", area(3, 1u << 30), mp4::AreaStatus::Ok},
                          Case{"bytes after the area", padded, mp4::AreaStatus::Ok},
                          Case{"RTCD", rtcd, mp4::AreaStatus::Ok},
                          Case{"one byte short", cut, mp4::AreaStatus::BoxOverrun},
                          Case{"time box near 4 GiB", hugeTime, mp4::AreaStatus::BoxOverrun},
                          Case{"bad sensor tag", badSens, mp4::AreaStatus::BadSensorTag},
                          Case{"headers only", Bytes(good.begin(), good.begin() + 15),
                               mp4::AreaStatus::BoxOverrun}}) {
        SCOPED_TRACE(c.name);
        const mp4::UserDataArea a = mp4::parseUserDataArea(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(a.status, c.status);
        if (c.status == mp4::AreaStatus::Ok) {
            // Sample 2 lies at payload + 8, + 200 and + 32 in the three boxes, from the 4-, 100-
            // and 16-byte record sizes.
            ASSERT_EQ(a.completeSamples(), 3u);
            EXPECT_EQ(bytes::littleEndian32(&c.bytes[a.time.payload + 8]), 200u);
            EXPECT_STREQ(reinterpret_cast<const char*>(&c.bytes[a.gps.payload + 200]), "G2");
            EXPECT_EQ(mp4::decodeSensorRecord(&c.bytes[a.sensor.payload + 32]).x, 2.0f);
        } else {
            // Every failure status comes with zero complete samples.
            EXPECT_EQ(a.completeSamples(), 0u);
        }
    }
}

class TailFile : public testing::Test {
protected:
    // The file name holds the process id and the test name, so each test has its own file;
    // TearDown removes it.
    void SetUp() override {
        path_ = std::filesystem::temp_directory_path() /
                ("kv-tail-" + std::to_string(::getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name() + ".mp4");
    }
    void TearDown() override { std::filesystem::remove(path_); }
    // A file of `size` bytes (sparse) with `piece` at `at`.
    void write(uint64_t size, uint64_t at, const Bytes& piece) {
        { std::ofstream out(path_, std::ios::binary | std::ios::trunc); }
        // The empty file is extended with zeros to exactly `size` bytes before the piece is
        // written over part of it.
        std::filesystem::resize_file(path_, size);
        // Opening for both input and output keeps the file from being truncated again.
        std::fstream out(path_, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(std::streamoff(at));
        out.write(reinterpret_cast<const char*>(piece.data()), std::streamsize(piece.size()));
    }
    mp4::UserDataTail read() {
        std::ifstream in(path_, std::ios::binary);
        return mp4::readUserDataTail(in);
    }
    std::filesystem::path path_;
};

TEST_F(TailFile, FindsTheAreaAtTheEndOfALargeFile) {
    const Bytes a = area(4, 0);
    const uint64_t size = 10000000;
    write(size, size - a.size(), a);
    const mp4::UserDataTail tail = read();
    ASSERT_EQ(tail.status, mp4::TailStatus::Found);
    // For a 10,000,000-byte file, request is 468016, so 468015 bytes are read. areaLength covers
    // only the area found inside them.
    EXPECT_EQ(tail.length, 468015u);
    ASSERT_EQ(tail.areaLength(), a.size());
    EXPECT_EQ(std::memcmp(tail.area(), a.data(), a.size()), 0);
    EXPECT_EQ(mp4::parseUserDataArea(tail.area(), tail.areaLength()).completeSamples(), 4u);
}

TEST_F(TailFile, AreaOutsideTheWindowOrTooShortAFile) {
    const Bytes a = area(2, 0);
    // The area sits before the searched tail: not found, however well-formed.
    write(2000000, 1000, a);
    // At 2,000,000 bytes only the last 468015 are read, so an area at offset 1000 is never seen.
    EXPECT_EQ(read().status, mp4::TailStatus::NoTag);
    write(1022, 1022 - a.size(), a);
    // 1022 bytes is below the 1023-byte minimum shown in SearchWindow, so nothing is searched.
    EXPECT_EQ(read().status, mp4::TailStatus::TooShort);
    std::ifstream missing(path_.string() + ".missing", std::ios::binary);
    // A stream on a file that does not exist fails to read.
    EXPECT_EQ(mp4::readUserDataTail(missing).status, mp4::TailStatus::ReadFailed);
}

TEST(RecordingLayout, TailOfAStream) {
    // The search reads from wherever the stream stands, and from any istream.
    std::string file(3000, 'x');
    // One sample makes an area of 8 + 12 + 108 + 24 = 152 bytes, written over the end of the
    // 3000-byte text.
    const Bytes a = area(1, 0);
    file.replace(file.size() - a.size(), a.size(), reinterpret_cast<const char*>(a.data()),
                 a.size());
    std::istringstream in(file);
    in.seekg(17);
    const mp4::UserDataTail tail = mp4::readUserDataTail(in);
    ASSERT_EQ(tail.status, mp4::TailStatus::Found);
    EXPECT_EQ(tail.areaLength(), a.size());
}

} // namespace
