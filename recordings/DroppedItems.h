// What a drop onto the main window does, decided from the dropped paths.
#pragma once

#include <string>
#include <vector>

namespace kv {

enum class DroppedKind {
    Folder,         // an existing directory
    FrontRecording, // a regular file named like a front recording ("drf0_....mp4")
    Other,          // anything else, also a path that is no local file (empty)
};

// Looks at the file system: directories and regular files (symbolic links
// followed). A file counts as a front recording when its file name holds the
// front tag after at least one character of path and ends in ".mp4".
DroppedKind classifyDropped(const std::string& path);

enum class DropAction {
    Refuse,         // nothing changes
    OpenCardFolder, // `folder` becomes the card folder, catalogued with adding
    AddRecordings,  // `recordings` are added to the playlist in drop order
};

struct DropPlan {
    DropAction action = DropAction::Refuse;
    std::string folder;
    std::vector<std::string> recordings;
};

// One folder alone opens it as the card folder; one or more front recordings
// and nothing else are added. Anything else (an empty drop, two folders, a
// folder with files, any other file) is refused as a whole.
DropPlan planDrop(const std::vector<std::string>& paths);

} // namespace kv
