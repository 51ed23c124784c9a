#include "recordings/Catalogue.h"

#include "recordings/RecordingNames.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <system_error>

namespace kv {

namespace fs = std::filesystem;

namespace {

struct Examined {
    bool exists = false;
    std::uint64_t size = 0; // 0 unless a regular file of known size
};

// Something that exists but cannot be examined, or is no regular file,
// counts as size 0.
Examined examine(const std::string& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found) {
        return {false, 0};
    }
    if (!fs::is_regular_file(status)) {
        return {true, 0};
    }
    const std::uintmax_t size = fs::file_size(path, error);
    return {true, error ? 0 : static_cast<std::uint64_t>(size)};
}

struct Found {
    std::string path;
    std::size_t keyStart = 0;

    std::string_view key() const { return std::string_view(path).substr(keyStart); }
};

bool keyLess(const Found& a, const Found& b) {
    return a.key() < b.key();
}

std::string canonicalText(const std::string& folder) {
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(folder, error);
    return error ? folder : canonical.string();
}

// Names of the directory entries of `folder` that satisfy `wanted(entry)`,
// in listing order. False when the folder cannot be enumerated.
template <typename Wanted>
bool listFolder(const std::string& folder, std::vector<std::string>& names, Wanted wanted) {
    std::error_code error;
    fs::directory_iterator entry(folder, error);
    if (error) {
        return false;
    }
    for (; entry != fs::directory_iterator(); entry.increment(error)) {
        if (wanted(*entry)) {
            names.push_back(entry->path().filename().string());
        }
        if (error) {
            break;
        }
    }
    return true;
}

bool isDirectory(const fs::directory_entry& entry) {
    std::error_code error;
    return entry.is_directory(error);
}

} // namespace

std::size_t pageCount(std::size_t entries, std::size_t rowsPerPage) {
    if (rowsPerPage == 0 || entries <= rowsPerPage) {
        return 1;
    }
    return (entries + rowsPerPage - 1) / rowsPerPage;
}

std::string_view sortKey(std::string_view path) {
    return displayName(path, TagKind::Front);
}

bool isAdmittedRecording(const std::string& path) {
    const auto tag = tagPosition(path, TagKind::Front);
    const std::size_t extension = path.find(kRecordingExtension);
    if (!tag || *tag == 0 || extension == std::string::npos || extension == 0) {
        return false;
    }
    if (examine(path).size <= kMinimumRecordingSize) {
        return false;
    }
    const Examined rear = examine(*rearCompanionPath(path));
    if (rear.exists) {
        return rear.size > kMinimumRecordingSize;
    }
    // No rear file: the front file is looked at again, so that one removed
    // in the meantime is not listed.
    return examine(path).size > kMinimumRecordingSize;
}

void orderCatalogue(std::vector<std::string> normal, std::vector<std::string> event,
                    Catalogue& catalogue) {
    const auto withKeys = [](std::vector<std::string>& paths) {
        std::vector<Found> found;
        found.reserve(paths.size());
        for (std::string& path : paths) {
            const auto keyStart = static_cast<std::size_t>(sortKey(path).data() - path.data());
            found.push_back({std::move(path), keyStart});
        }
        return found;
    };
    std::vector<Found> normalFound = withKeys(normal);
    std::vector<Found> eventFound = withKeys(event);

    // Sorted insertion (before the first entry with a greater key) of each
    // path in turn is a stable sort; File List then takes Event List's
    // entries by the same insertion, i.e. a stable merge with normal
    // recordings first among equal keys.
    std::stable_sort(normalFound.begin(), normalFound.end(), keyLess);
    std::stable_sort(eventFound.begin(), eventFound.end(), keyLess);
    std::vector<Found> all;
    all.reserve(normalFound.size() + eventFound.size());
    std::merge(normalFound.begin(), normalFound.end(), eventFound.begin(), eventFound.end(),
               std::back_inserter(all), keyLess);

    const auto fill = [](RecordingList& list, std::vector<Found>& found) {
        list.entries.clear();
        list.entries.reserve(found.size());
        for (Found& entry : found) {
            list.entries.push_back(std::move(entry.path));
        }
        list.pageCount = pageCount(list.entries.size());
        list.currentPage = 0;
    };
    fill(catalogue.fileList(), all);
    // std::merge copied the event entries, so `eventFound` is still whole.
    fill(catalogue.eventList(), eventFound);
}

Catalogue scanCardFolder(std::string_view cardFolderText, const MountTable& mounts) {
    Catalogue catalogue;
    const std::string cardFolder = normalizeCardFolder(cardFolderText);

    // Files lying directly in the card folder take part through ".", which a
    // drive root (a mount point) does not have.
    std::vector<std::string>& subfolders = catalogue.subfolders;
    if (!cardFolder.empty() && !mounts.isMountPoint(canonicalText(cardFolder))) {
        subfolders.push_back(".");
    }
    if (cardFolder.empty() || !listFolder(cardFolder, subfolders, isDirectory)) {
        subfolders.clear();
        catalogue.folderReadable = false;
        return catalogue;
    }

    std::vector<std::string> normal;
    std::vector<std::string> event;
    std::vector<std::string> files;
    for (const std::string& name : subfolders) {
        const std::string folder = name == "." ? cardFolder : cardFolder + name + "/";
        const bool eventFolder = isEventRecording(cardFolder + name + "/*.*");
        files.clear();
        listFolder(folder, files,
                   [](const fs::directory_entry& entry) { return !isDirectory(entry); });
        for (const std::string& file : files) {
            std::string path = folder + file;
            if (isAdmittedRecording(path)) {
                (eventFolder ? event : normal).push_back(std::move(path));
            }
        }
    }

    orderCatalogue(std::move(normal), std::move(event), catalogue);
    return catalogue;
}

} // namespace kv
