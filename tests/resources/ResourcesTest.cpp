// The embedded skin and sounds: every catalogued bitmap at its size, visibly
// pressed buttons, masks, the background's fixed areas, the sounds, and the
// generators' determinism.
#include "resources/Resources.h"
#include "tools/skin/SkinCatalogue.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {

using namespace kv::skin;

// Converting to RGB32 makes pixel() return comparable 32-bit values whatever format the PNG was
// stored in.
QImage resourceBitmap(int number) {
    kv::initResources();
    return QImage(QStringLiteral(":/bitmap/%1.png").arg(number))
        .convertToFormat(QImage::Format_RGB32);
}

QByteArray resourceBytes(const QString& path) {
    kv::initResources();
    QFile f(path);
    // Yields an empty array when the resource cannot be opened, so size checks fail instead of
    // reading nothing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool isBlack(QRgb c) {
    // Alpha is masked off, so only the colour bits decide; 0xff000000 counts as black.
    return (c & 0xffffff) == 0;
}

TEST(Skin, EveryCataloguedBitmapIsEmbeddedAtItsSize) {
    // Requiring more than 90 entries keeps an empty catalogue from passing the loop trivially.
    EXPECT_GT(bitmaps().size(), 90u);
    for (const BitmapEntry& e : bitmaps()) {
        const QImage img = resourceBitmap(e.number);
        // Stops at the first missing bitmap before its size is compared.
        ASSERT_FALSE(img.isNull()) << "bitmap " << e.number;
        EXPECT_EQ(img.size(), QSize(e.width, e.height)) << "bitmap " << e.number;
    }
    EXPECT_EQ(resourceBitmap(kBackground).size(), QSize(1020, 780));
    EXPECT_EQ(resourceBitmap(kProgramIcon).size(), QSize(64, 64));
    EXPECT_GT(resourceBytes(QStringLiteral(":/font/tahoma.ttf")).size(), 10000);
}

TEST(Skin, PressedButtonsDifferFromNormalOnes) {
    const std::vector<ButtonPair> pairs = buttonPairs();
    EXPECT_EQ(pairs.size(), 24u);
    for (const ButtonPair& pair : pairs) {
        const QImage up = resourceBitmap(pair.normal);
        const QImage down = resourceBitmap(pair.pressed);
        ASSERT_EQ(up.size(), down.size()) << pair.normal;
        // Visibly: a good share of the pixels change, and the face is darker.
        int changed = 0;
        double lightUp = 0, lightDown = 0;
        for (int y = 0; y < up.height(); ++y) {
            for (int x = 0; x < up.width(); ++x) {
                // The comparison adds 0 or 1.
                changed += up.pixel(x, y) != down.pixel(x, y);
                lightUp += qGray(up.pixel(x, y));
                lightDown += qGray(down.pixel(x, y));
            }
        }
        // More than a quarter, with integer division: for a 40x20 button, over 200 of its 800
        // pixels must differ.
        EXPECT_GT(changed, up.width() * up.height() / 4) << pair.normal << "/" << pair.pressed;
        if (pair.normal != 141 && pair.normal != 207) { // the pressed cross lights up red
            EXPECT_LT(lightDown, lightUp) << pair.normal << "/" << pair.pressed;
        }
    }
}

// Images flagged blackTransparent must have all four corners black and between a quarter and three
// quarters of their pixels non-black.
TEST(Skin, BlackTransparentImagesHaveBlackBackgrounds) {
    int pins = 0;
    for (const BitmapEntry& e : bitmaps()) {
        if (!e.blackTransparent) {
            continue;
        }
        ++pins;
        const QImage img = resourceBitmap(e.number);
        for (const QPoint corner : {QPoint(0, 0), QPoint(e.width - 1, 0), QPoint(0, e.height - 1),
                                    QPoint(e.width - 1, e.height - 1)}) {
            EXPECT_TRUE(isBlack(img.pixel(corner))) << e.number;
        }
        int shown = 0;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                shown += !isBlack(img.pixel(x, y));
            }
        }
        // For a 20x20 image, shown must lie strictly between 100 and 300 of its 400 pixels.
        EXPECT_GT(shown, e.width * e.height / 4) << e.number;
        EXPECT_LT(shown, e.width * e.height * 3 / 4) << e.number;
    }
    // An exact count, so flags added or lost in the catalogue are noticed.
    EXPECT_EQ(pins, 9);
}

TEST(Skin, BackgroundHasBlackVideoAreasAndGraphLines) {
    const QImage bg = resourceBitmap(kBackground);
    // A QRect built from two points includes both corners, so each area spans 474x355 pixels and
    // right() and bottom() are inclusive.
    for (const QRect video :
         {QRect(QPoint(26, 95), QPoint(499, 449)), QRect(QPoint(520, 95), QPoint(993, 449))}) {
        for (int y = video.top(); y <= video.bottom(); ++y) {
            for (int x = video.left(); x <= video.right(); ++x) {
                ASSERT_TRUE(isBlack(bg.pixel(x, y))) << x << "," << y;
            }
        }
        // Pixels two steps diagonally outside the corners must not be black, so the black area
        // stops at its rectangle there.
        EXPECT_FALSE(isBlack(bg.pixel(video.left() - 2, video.top() - 2)));
        EXPECT_FALSE(isBlack(bg.pixel(video.right() + 2, video.bottom() + 2)));
    }
    // The +2 g, zero and -2 g lines run across the graph, brighter than the
    // graph's ground around them; the zero line is the brightest.
    for (int x = 102; x < 385; x += 7) {
        // Stepping by 7 from 102, this skips only x = 221, where 221 − 101 = 120 is a multiple of
        // 24.
        if ((x - 101) % 24 == 0) {
            continue;
        }
        for (int y : {623, 671, 719}) {
            // Each line row must be more than 10 grey levels brighter than the rows three above
            // and three below it.
            EXPECT_GT(qGray(bg.pixel(x, y)), qGray(bg.pixel(x, y - 3)) + 10) << x << "," << y;
            EXPECT_GT(qGray(bg.pixel(x, y)), qGray(bg.pixel(x, y + 3)) + 10) << x << "," << y;
        }
        // Row 671 is the zero line, halfway between 623 and 719.
        EXPECT_GT(qGray(bg.pixel(x, 671)), qGray(bg.pixel(x, 623)));
    }
}

// Minimal reading of a RIFF/WAVE file.
struct Wave {
    // format, channels, rate and bits come from the fmt chunk; samples come from the data chunk.
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<int16_t> samples;
};

Wave parseWave(const QByteArray& bytes) {
    Wave w;
    // Little-endian readers; u32 joins two u16 halves.
    auto u16 = [&](int at) { return int(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8); };
    auto u32 = [&](int at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
    // Input that is too short or lacks the RIFF and WAVE tags returns the zeroed Wave, whose
    // format 0 then fails the PCM check.
    if (bytes.size() < 44 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
        return w;
    }
    // Chunks start after the 12-byte RIFF header. Each chunk is a 4-byte id, a 4-byte size and its
    // body.
    int at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const int size = int(u32(at + 4));
        if (id == "fmt ") {
            w.format = u16(at + 8);
            w.channels = u16(at + 10);
            w.rate = int(u32(at + 12));
            w.bits = u16(at + 22);
        } else if (id == "data" && at + 8 + size <= bytes.size()) {
            w.samples.resize(size_t(size / 2));
            std::memcpy(w.samples.data(), bytes.constData() + at + 8, size_t(size / 2) * 2);
        }
        // Chunk bodies are padded to even length, so a 7-byte chunk advances by 8 + 7 + 1 = 16.
        at += 8 + size + (size & 1);
    }
    return w;
}

TEST(Sounds, EachIsAnAudiblePcmWaveOfTheRightLength) {
    ASSERT_EQ(waves().size(), 6u);
    for (const WaveEntry& entry : waves()) {
        const Wave w = parseWave(resourceBytes(QStringLiteral(":/wave/%1.wav").arg(entry.number)));
        EXPECT_EQ(w.format, 1) << entry.number;
        EXPECT_EQ(w.channels, 1) << entry.number;
        EXPECT_EQ(w.bits, 16) << entry.number;
        ASSERT_TRUE(w.rate == 22050 || w.rate == 44100) << entry.number;
        // Sample count over rate gives the duration only because the channel count was required to
        // be 1.
        const double seconds = double(w.samples.size()) / w.rate;
        EXPECT_NEAR(seconds, entry.seconds, 0.01) << entry.number;
        int peak = 0;
        double energy = 0;
        for (int16_t s : w.samples) {
            peak = std::max(peak, std::abs(int(s)));
            energy += double(s) * s;
        }
        const double rms = std::sqrt(energy / double(w.samples.size()));
        EXPECT_GT(peak, 8000) << entry.number;
        EXPECT_LT(peak, 32000) << entry.number; // headroom: never clipped
        EXPECT_GT(rms, 300) << entry.number;
        // Starts and ends quietly (no click at either end).
        EXPECT_LT(std::abs(int(w.samples.front())), 500) << entry.number;
        EXPECT_LT(std::abs(int(w.samples.back())), 500) << entry.number;
    }
    const Wave startUp = parseWave(resourceBytes(QStringLiteral(":/wave/290.wav")));
    // The start-up sound's length is held to a millisecond, tighter than the catalogue's 0.01 s.
    EXPECT_NEAR(double(startUp.samples.size()) / startUp.rate, 2.8, 0.001);
}

// Runs a generator into a fresh folder and returns every file's bytes.
std::map<QString, QByteArray> runGenerator(const QStringList& command, const QString& dir) {
    QProcess process;
    // The output folder is passed as the last argument and does not exist beforehand, so the
    // generator must create it for any file to be found.
    process.start(command.first(), command.mid(1) << dir);
    // Waits up to two minutes; a timeout is recorded, but whatever files exist are still
    // collected.
    EXPECT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    std::map<QString, QByteArray> files;
    for (const QString& name : QDir(dir).entryList(QDir::Files)) {
        QFile f(QDir(dir).filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        files[name] = f.readAll();
    }
    return files;
}

TEST(Generators, SameOutputOnEveryRunAndAsEmbedded) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QStringList skin = {QStringLiteral(KV_SKINGEN_EXE), QStringLiteral("--font"),
                              QStringLiteral(KV_TAHOMA_TTF)};
    const auto first = runGenerator(skin, tmp.filePath(QStringLiteral("a")));
    const auto second = runGenerator(skin, tmp.filePath(QStringLiteral("b")));
    EXPECT_EQ(first.size(), bitmaps().size());
    // Two runs into separate folders must give identical names and bytes, and each file must equal
    // the embedded resource of the same name.
    EXPECT_TRUE(first == second);
    for (const auto& [name, bytes] : first) {
        EXPECT_EQ(bytes, resourceBytes(QStringLiteral(":/bitmap/") + name)) << name.toStdString();
    }

    const QStringList sound = {QStringLiteral(KV_WAVEGEN_EXE)};
    const auto wavesA = runGenerator(sound, tmp.filePath(QStringLiteral("c")));
    const auto wavesB = runGenerator(sound, tmp.filePath(QStringLiteral("d")));
    EXPECT_EQ(wavesA.size(), 6u);
    EXPECT_TRUE(wavesA == wavesB);
    for (const auto& [name, bytes] : wavesA) {
        EXPECT_EQ(bytes, resourceBytes(QStringLiteral(":/wave/") + name)) << name.toStdString();
    }
}

} // namespace
