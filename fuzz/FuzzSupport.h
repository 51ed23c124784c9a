// Helpers shared by the fuzz targets: reading typed values off the front of
// an input, checks that abort (so that libFuzzer and the replay both report
// them), and in-memory files with a path that the file-reading code can open.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#define KV_FUZZ_CHECK(condition)                                                                   \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

namespace kvfuzz {

// Consumes an input from its front; reading past the end gives zero bytes.
class Input {
public:
    Input(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    template <typename T> T take() {
        T value{};
        const std::size_t n = std::min(sizeof(T), size_);
        if (n > 0) {
            std::memcpy(&value, data_, n);
        }
        skip(n);
        return value;
    }
    std::string_view takeText(std::size_t n) {
        n = std::min(n, size_);
        const std::string_view text(reinterpret_cast<const char*>(data_), n);
        skip(n);
        return text;
    }
    std::string_view rest() const { return {reinterpret_cast<const char*>(data_), size_}; }
    std::size_t size() const { return size_; }

private:
    void skip(std::size_t n) {
        data_ += n;
        size_ -= n;
    }
    const uint8_t* data_;
    std::size_t size_;
};

// A file that lives in memory only (memfd), reachable by path through
// /proc/self/fd, so code that opens files by name reads exactly these bytes.
class MemoryFile {
public:
    explicit MemoryFile(std::string_view content) {
        fd_ = ::memfd_create("kvfuzz", MFD_CLOEXEC);
        KV_FUZZ_CHECK(fd_ >= 0);
        std::size_t written = 0;
        while (written < content.size()) {
            const ssize_t n = ::write(fd_, content.data() + written, content.size() - written);
            KV_FUZZ_CHECK(n > 0);
            written += std::size_t(n);
        }
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~MemoryFile() { ::close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    const std::string& path() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
};

} // namespace kvfuzz

namespace kvfuzz {

// A folder of this process for files that the targets write, on a memory
// file system when there is one; removed when the process ends normally.
const std::string& scratchFolder();

} // namespace kvfuzz
