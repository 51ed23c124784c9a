// Copying a generated recording out: the file type box over the first 24
// bytes, every other byte unchanged, FFmpeg able to play the copy, and nothing
// half-written left behind when something fails.
#include "recordings/RecordingCopy.h"
#include "tests/recordings/JpegReader.h"
#include "tests/recordings/TempCard.h"
#include "tools/cardgen/CardGenerator.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kv {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// One short pair, generated once; each test works on its own copy of it.
const cardgen::Recording& generatedPair() {
    // Function-local statics: folder is built before card and destroyed after it, so the generated
    // files outlast every test, and generation runs only on the first call.
    static const test::TempCard folder;
    static const cardgen::Card card = [] {
        cardgen::CardOptions options;
        options.outDir = folder.path("card");
        // One recording of 2 seconds at 10 fps gives the 20 frames per channel that the first test
        // expects.
        options.normalCount = 1;
        options.seconds = 2;
        options.width = 160;
        options.height = 120;
        options.fps = 10;
        options.parallel = 1;
        return cardgen::generateCard(options);
    }();
    return card.recordings.at(0);
}

// Video frames FFmpeg decodes from `path`; -1 when it cannot open or decode it.
int decodedVideoFrames(const fs::path& path) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        return -1;
    }
    // The guard closes the input on every return below, including the early -1 ones.
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> formatGuard(
        format, [](AVFormatContext* f) { avformat_close_input(&f); });
    if (avformat_find_stream_info(format, nullptr) < 0) {
        return -1;
    }
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0) {
        return -1;
    }
    const AVCodec* codec = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> decoder(
        avcodec_alloc_context3(codec), [](AVCodecContext* c) { avcodec_free_context(&c); });
    avcodec_parameters_to_context(decoder.get(), format->streams[stream]->codecpar);
    decoder->thread_count = 1;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        return -1;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int frames = 0;
    bool failed = false;
    // A failed send stops reading and makes the answer -1. Each packet's receive loop drains every
    // frame it yields.
    while (!failed && av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == stream) {
            failed = avcodec_send_packet(decoder.get(), packet) < 0;
            while (!failed && avcodec_receive_frame(decoder.get(), frame) == 0) {
                ++frames;
            }
        }
        av_packet_unref(packet);
    }
    // A null packet puts the decoder into drain mode, so frames it was still holding are counted
    // too.
    avcodec_send_packet(decoder.get(), nullptr);
    while (!failed && avcodec_receive_frame(decoder.get(), frame) == 0) {
        ++frames;
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    return failed ? -1 : frames;
}

// Truncates any existing file and writes the whole vector.
void writeBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Sorted, so comparisons do not depend on directory iteration order.
    std::sort(names.begin(), names.end());
    return names;
}

class RecordingCopyTest : public ::testing::Test {
protected:
    // Each test gets a fresh TempCard whose Movie folder holds its own copy of the generated pair,
    // and an empty out folder. The folders are kept as strings because copyRecording takes
    // strings.
    void SetUp() override {
        const auto& pair = generatedPair();
        source_ = card_.mkdir("Movie");
        front_ = fs::path(source_) / pair.front.filename();
        rear_ = fs::path(source_) / pair.rear.filename();
        fs::copy_file(pair.front, front_);
        fs::copy_file(pair.rear, rear_);
        out_ = card_.mkdir("out");
    }

    // The expected copy: "copy_" plus the source's file name, inside the out folder.
    fs::path copied(const fs::path& source) const {
        return fs::path(out_) / ("copy_" + source.filename().string());
    }

    test::TempCard card_;
    std::string source_;
    fs::path front_;
    fs::path rear_;
    std::string out_;
};

TEST_F(RecordingCopyTest, BothChannelsGetTheFileTypeBoxAndOtherwiseTheSourceBytes) {
    // The recorder's own box is already a plain mp42 one; a source with other
    // bytes there shows that the box is written, not copied.
    Bytes rearBytes = test::readBytes(rear_);
    // Bytes 8 to 23 are overwritten, leaving the size and type in bytes 0 to 7 intact.
    std::fill(rearBytes.begin() + 8, rearBytes.begin() + 24, 'x');
    writeBytes(rear_, rearBytes);
    // A stale 50-byte file sits under the front copy's name. The later size check proves it was
    // replaced rather than appended to.
    writeBytes(copied(front_), Bytes(50, 1)); // an older copy is replaced

    // A trailing "/" on the folder is accepted.
    EXPECT_EQ(copyRecording(front_.string(), out_ + "/", true, true), ExportNotice::CopyComplete);

    EXPECT_EQ(entries(out_), (std::vector<std::string>{copied(front_).filename().string(),
                                                       copied(rear_).filename().string()}));
    for (const fs::path& source : {front_, rear_}) {
        const Bytes original = test::readBytes(source);
        const Bytes copy = test::readBytes(copied(source));
        ASSERT_EQ(copy.size(), original.size()) << source;
        EXPECT_EQ(Bytes(copy.begin(), copy.begin() + 24),
                  Bytes(kCopyFileTypeBox.begin(), kCopyFileTypeBox.end()));
        // From byte 24 on, each copy must match its source byte for byte.
        EXPECT_TRUE(std::equal(copy.begin() + 24, copy.end(), original.begin() + 24)) << source;
        EXPECT_EQ(decodedVideoFrames(copied(source)), 20) << source;
    }
    // Bytes 4 to 7 of the box hold its type.
    EXPECT_EQ(std::string(kCopyFileTypeBox.begin() + 4, kCopyFileTypeBox.begin() + 8), "ftyp");
}

TEST_F(RecordingCopyTest, MissingRearKeepsTheFrontCopyAndSaysSo) {
    fs::remove(rear_);
    EXPECT_EQ(copyRecording(front_.string(), out_, true, true), ExportNotice::RearUnavailable);
    EXPECT_EQ(entries(out_), std::vector<std::string>{copied(front_).filename().string()});
    EXPECT_GT(decodedVideoFrames(copied(front_)), 0);

    // Only the rear asked for: the same answer, nothing written.
    fs::remove(copied(front_));
    // Front not requested, rear requested: the missing rear is reported before anything is
    // written.
    EXPECT_EQ(copyRecording(front_.string(), out_, false, true), ExportNotice::RearUnavailable);
    EXPECT_TRUE(fs::is_empty(out_));
}

TEST_F(RecordingCopyTest, UnreadableFrontIsNotFoundAndTheRearIsNotTried) {
    struct Case {
        const char* what;
        std::uintmax_t size; // the front file cut to this size; 0 with remove
        bool remove;
    };
    // Missing, empty, and 23 bytes all fall short of the 24-byte box and must count as no file.
    for (const Case c : {Case{"missing", 0, true}, Case{"empty", 0, false},
                         Case{"shorter than the box", 23, false}}) {
        if (c.remove) {
            fs::remove(front_);
        } else {
            fs::resize_file(front_, c.size);
        }
        EXPECT_EQ(copyRecording(front_.string(), out_, true, true), ExportNotice::FileMissing)
            << c.what;
        EXPECT_TRUE(fs::is_empty(out_)) << c.what;
        // Restores a full front file before the next case.
        fs::remove(front_);
        fs::copy_file(generatedPair().front, front_);
    }
    // Exactly the box's length is a (tiny) recording: copied as the box alone.
    fs::resize_file(front_, 24);
    // Rear not requested, so only the front is copied.
    EXPECT_EQ(copyRecording(front_.string(), out_, true, false), ExportNotice::CopyComplete);
    EXPECT_EQ(test::readBytes(copied(front_)),
              Bytes(kCopyFileTypeBox.begin(), kCopyFileTypeBox.end()));
}

TEST_F(RecordingCopyTest, UnwritableFolderShowsCheckPathAndLeavesNoFile) {
    // Covers a subfolder that does not exist and an empty folder string.
    EXPECT_EQ(copyRecording(front_.string(), out_ + "/missing/", true, true),
              ExportNotice::CheckPath);
    EXPECT_EQ(copyRecording(front_.string(), "", true, true), ExportNotice::CheckPath);
    if (::geteuid() != 0) { // root writes into read-only folders
        // A read-and-enter-only folder; permissions are restored afterwards so TempCard can delete
        // it.
        fs::permissions(out_, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(copyRecording(front_.string(), out_, true, true), ExportNotice::CheckPath);
        fs::permissions(out_, fs::perms::owner_all);
    }
    EXPECT_TRUE(fs::is_empty(out_));
}

TEST_F(RecordingCopyTest, AWriteFailingMidwayShowsCheckPathAndLeavesNoPartialFile) {
    // The disk "fills up" after 4 KiB: a file-size limit in a child process.
    ASSERT_GT(fs::file_size(front_), 4 * 4096u);
    // The file-size limit and the signal setting apply only to the forked child. The child's exit
    // status carries the ExportNotice value back.
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit of 4096 bytes; the front file is over 16 KiB, so the copy must hit
        // the limit.
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(static_cast<int>(copyRecording(front_.string(), out_, true, true)));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(ExportNotice::CheckPath));
    // The message is only built when the check fails, that is, when the folder is not empty, so
    // front() always has an element.
    EXPECT_TRUE(fs::is_empty(out_)) << entries(out_).front();
}

TEST_F(RecordingCopyTest, ARecordingIsNeverCopiedOntoItself) {
    // A copy played again: its copy would have its own name in its own folder.
    const fs::path again = fs::path(source_) / ("copy_" + front_.filename().string());
    const fs::path againRear = fs::path(source_) / ("copy_" + rear_.filename().string());
    fs::rename(front_, again);
    fs::rename(rear_, againRear);
    const Bytes before = test::readBytes(again);
    // Refused with CheckPath, with the bytes unchanged and no extra files in the folder.
    EXPECT_EQ(copyRecording(again.string(), source_, true, true), ExportNotice::CheckPath);
    EXPECT_EQ(test::readBytes(again), before);
    EXPECT_EQ(entries(source_),
              (std::vector<std::string>{again.filename().string(), againRear.filename().string()}));
}

TEST_F(RecordingCopyTest, NothingLoadedOrNoChannelChosen) {
    // An empty path means nothing is loaded, which gives None rather than an error.
    EXPECT_EQ(copyRecording("", out_, true, true), ExportNotice::None);
    EXPECT_EQ(copyRecording(front_.string(), out_, false, false), ExportNotice::SelectChannel);
    EXPECT_TRUE(fs::is_empty(out_));
}

// copyRequestRefusal(front, rear, channels): no channel chosen gives SelectChannel whatever the
// count. Asking for the rear of a one-channel recording gives RearUnavailable. Anything else is
// allowed.
TEST(CopyRequest, NoChannelComesBeforeAMissingRear) {
    const struct {
        bool front, rear;
        int channels;
        ExportNotice refusal;
    } cases[] = {
        {false, false, 1, ExportNotice::SelectChannel},
        {false, false, 2, ExportNotice::SelectChannel},
        {true, true, 1, ExportNotice::RearUnavailable},
        {false, true, 1, ExportNotice::RearUnavailable},
        {true, false, 1, ExportNotice::None},
        {true, true, 2, ExportNotice::None},
        {false, true, 2, ExportNotice::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(copyRequestRefusal(c.front, c.rear, c.channels), c.refusal)
            << c.front << c.rear << c.channels;
    }
}

} // namespace
} // namespace kv
