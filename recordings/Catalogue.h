// The catalogue of a card folder: every admitted recording in "File List",
// the event recordings again in "Event List", both in ascending order of
// their sort key, with page counts for a panel of 14 rows.
#pragma once

#include "recordings/MountTable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

inline constexpr std::size_t kCatalogueRowsPerPage = 14;
// Front and rear files of this size or smaller are not recordings.
inline constexpr std::uint64_t kMinimumRecordingSize = 1024;

enum ListIndex : std::size_t { kFileList = 0, kEventList = 1 };

struct RecordingList {
    std::vector<std::string> entries; // full paths
    std::size_t pageCount = 1;
    std::size_t currentPage = 0;
};

struct Catalogue {
    // Indexed by ListIndex.
    std::array<RecordingList, 2> lists;
    // Names of the card folder's subfolders in the order they were scanned;
    // "." stands for the card folder itself.
    std::vector<std::string> subfolders;
    // False when the card folder itself could not be enumerated (the lists
    // are then empty).
    bool folderReadable = true;

    RecordingList& fileList() { return lists[kFileList]; }
    const RecordingList& fileList() const { return lists[kFileList]; }
    RecordingList& eventList() { return lists[kEventList]; }
    const RecordingList& eventList() const { return lists[kEventList]; }
};

// 1 for up to `rowsPerPage` entries, else entries / rowsPerPage rounded up.
std::size_t pageCount(std::size_t entries, std::size_t rowsPerPage = kCatalogueRowsPerPage);

// The text the lists are ordered by: the display name (from "drf0_" on).
// Keys compare byte by byte as unsigned characters, a prefix first.
std::string_view sortKey(std::string_view path);

// The file tests for a catalogue entry: the file name holds "drf0_" and the
// path ".mp4" (both at an index above 0); the file is larger than 1024 bytes;
// its rear companion is larger than 1024 bytes or does not exist at all (a
// rear file of 1024 bytes or less excludes the recording).
bool isAdmittedRecording(const std::string& path);

// Fills File List and Event List (with their page counts, current pages 0)
// from the admitted paths of normal and of event folders, each in the order
// they were found: the same order as inserting each path in turn before the
// first entry with a greater sort key, first the normal ones into File List
// and the event ones into Event List, then Event List's entries into File
// List.
void orderCatalogue(std::vector<std::string> normal, std::vector<std::string> event,
                    Catalogue& catalogue);

// Scans `cardFolder` (with trailing "/"): each subfolder, and the card folder
// itself unless it is a mount point (files lying directly in a drive root are
// never catalogued), in the order the directory listing reports them, the
// card folder itself first. A subfolder is an event folder when "EventMovie"
// occurs in its path at an index above 0; its admitted recordings go to Event
// List, all others to File List. Both lists are ordered by sort key; entries
// with equal keys keep the order in which they were found, and in File List
// the recordings of normal folders come before event recordings with the same
// key. Subfolders and files are enumerated by std::filesystem, i.e. in readdir
// order. Current pages are 0.
Catalogue scanCardFolder(std::string_view cardFolder, const MountTable& mounts);

} // namespace kv
