/*
 * Decides what a drop of paths does by asking the file system what each path is. classifyDropped
 * sorts each path into folder, front recording or other, and planDrop accepts either one folder
 * alone or only recordings, refusing the whole drop otherwise.
 */
#include "recordings/DroppedItems.h"

#include "recordings/RecordingNames.h"

#include <filesystem>

namespace kv {

namespace fs = std::filesystem;

DroppedKind classifyDropped(const std::string& path) {
    if (path.empty()) {
        return DroppedKind::Other;
    }
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // Any status failure makes the path unusable, whatever it is.
    if (error) {
        return DroppedKind::Other;
    }
    if (fs::is_directory(status)) {
        return DroppedKind::Folder;
    }
    if (!fs::is_regular_file(status)) {
        return DroppedKind::Other;
    }
    const auto tag = tagPosition(path, TagKind::Front);
    // The path must be longer than the extension and end in it, so a bare ".mp4" or "x.mp4.bak"
    // does not count.
    const bool mp4 = path.size() > kRecordingExtension.size() &&
                     path.compare(path.size() - kRecordingExtension.size(),
                                  kRecordingExtension.size(), kRecordingExtension) == 0;
    return tag && *tag > 0 && mp4 ? DroppedKind::FrontRecording : DroppedKind::Other;
}

DropPlan planDrop(const std::vector<std::string>& paths) {
    DropPlan plan;
    std::vector<std::string> folders;
    for (const std::string& path : paths) {
        switch (classifyDropped(path)) {
        case DroppedKind::Folder:
            folders.push_back(path);
            break;
        case DroppedKind::FrontRecording:
            plan.recordings.push_back(path);
            break;
        case DroppedKind::Other:
            // One path of any other kind refuses the drop, returning the default plan with action
            // Refuse and no paths.
            return {};
        }
    }
    if (folders.size() == 1 && plan.recordings.empty()) {
        plan.action = DropAction::OpenCardFolder;
        plan.folder = normalizeCardFolder(folders.front());
    } else if (folders.empty() && !plan.recordings.empty()) {
        plan.action = DropAction::AddRecordings;
    } else {
        plan.recordings.clear();
    }
    return plan;
}

} // namespace kv
