// What the main window takes from the file open panel.
#include "ui/CKorvel_PCMgrDlg.h"

namespace kv {

std::optional<std::string> CKorvel_PCMgrDlg::fileOpenEntry(int index) const {
    const std::vector<std::string>& entries = fileOpenPanel_->currentEntries();
    if (index < 0 || size_t(index) >= entries.size()) {
        return std::nullopt;
    }
    return entries[size_t(index)];
}

void CKorvel_PCMgrDlg::addFromPanel(int entryCount) {
    // Every selected entry counts, however long the list is.
    const std::vector<std::string>& entries = fileOpenPanel_->currentEntries();
    const size_t count = std::min(entries.size(), size_t(std::max(entryCount, 0)));
    for (size_t i = 0; i < count; ++i) {
        if (fileOpenPanel_->isSelected(i)) {
            controller_->playlist().add(entries[i]);
        }
    }
    controller_->playlistMoved(false);
}

} // namespace kv
