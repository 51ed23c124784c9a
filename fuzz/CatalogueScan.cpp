// The catalogue scan over any card layout: folders and files (with sizes
// around the admission limit) are made for real, scanned, and the lists
// checked: only admitted recordings, event recordings in both lists, both
// lists in sort-key order, page counts that fit.
//
// Input: lines "relative/path<TAB>size"; a path's parts may not be empty, "."
// or "..", and lines that do not fit are skipped.
#include "fuzz/FuzzSupport.h"
#include "recordings/Catalogue.h"
#include "recordings/RecordingNames.h"

#include <fcntl.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxEntries = 64;
constexpr uint64_t kMaxSize = 1 << 20;

// The relative path when it names a file we can make below the card.
std::optional<fs::path> usablePath(std::string_view text) {
    if (text.empty() || text.size() > 200 || text.front() == '/' ||
        text.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    fs::path relative;
    size_t depth = 0;
    while (!text.empty()) {
        const size_t slash = text.find('/');
        const std::string_view part = text.substr(0, slash);
        if (part.empty() || part == "." || part == ".." || part.size() > 64 || ++depth > 3) {
            return std::nullopt;
        }
        relative /= std::string(part);
        text = slash == std::string_view::npos ? std::string_view() : text.substr(slash + 1);
    }
    return relative;
}

void makeFile(const fs::path& path, uint64_t size) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        // Sparse: only the size matters to the scan.
        [[maybe_unused]] const int result = ::ftruncate(fd, off_t(size));
        ::close(fd);
    }
}

bool inOrder(const std::vector<std::string>& entries) {
    return std::is_sorted(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return kv::sortKey(a) < kv::sortKey(b);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path card = fs::path(kvfuzz::scratchFolder()) / "card";
    std::error_code error;
    fs::remove_all(card, error);
    fs::create_directories(card);

    std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t made = 0;
    while (!text.empty() && made < kMaxEntries) {
        const size_t newline = text.find('\n');
        const std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        const size_t tab = line.rfind('\t');
        if (tab == std::string_view::npos) {
            continue;
        }
        uint64_t fileSize = 0;
        std::from_chars(line.data() + tab + 1, line.data() + line.size(), fileSize);
        const auto relative = usablePath(line.substr(0, tab));
        if (!relative) {
            continue;
        }
        std::error_code exists;
        if (fs::exists(card / *relative, exists)) {
            continue;
        }
        makeFile(card / *relative, std::min(fileSize, kMaxSize));
        ++made;
    }

    const kv::MountTable mounts;
    const kv::Catalogue catalogue = kv::scanCardFolder(card.string() + "/", mounts);
    const auto& all = catalogue.fileList().entries;
    const auto& events = catalogue.eventList().entries;
    KV_FUZZ_CHECK(catalogue.folderReadable);
    KV_FUZZ_CHECK(inOrder(all));
    KV_FUZZ_CHECK(inOrder(events));
    KV_FUZZ_CHECK(events.size() <= all.size());
    for (const std::string& entry : all) {
        KV_FUZZ_CHECK(kv::isAdmittedRecording(entry));
        KV_FUZZ_CHECK(entry.starts_with(card.string() + "/"));
    }
    for (const std::string& entry : events) {
        KV_FUZZ_CHECK(std::count(all.begin(), all.end(), entry) ==
                      std::count(events.begin(), events.end(), entry));
        KV_FUZZ_CHECK(entry.find(kv::kEventMark) != std::string::npos);
    }
    for (const kv::RecordingList& list : catalogue.lists) {
        KV_FUZZ_CHECK(list.pageCount == kv::pageCount(list.entries.size()));
        KV_FUZZ_CHECK(list.currentPage == 0);
    }
    return 0;
}
