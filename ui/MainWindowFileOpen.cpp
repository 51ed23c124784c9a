// What the main window takes from the file open panel.
#include "ui/CKorvel_PCMgrDlg.h"

#include "recordings/DroppedItems.h"

#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>

namespace kv {

namespace {
// The local paths of the dragged URLs; one that is no local file stays empty.
DropPlan dropPlan(const QMimeData* data) {
    std::vector<std::string> paths;
    if (data && data->hasUrls()) {
        for (const QUrl& url : data->urls()) {
            paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
        }
    }
    return planDrop(paths);
}
} // namespace

void CKorvel_PCMgrDlg::dragEnterEvent(QDragEnterEvent* event) {
    if (mainMode_ && dropPlan(event->mimeData()).action != DropAction::Refuse) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void CKorvel_PCMgrDlg::dropEvent(QDropEvent* event) {
    // Looked at again: the files may have changed while dragging.
    const DropPlan plan = mainMode_ ? dropPlan(event->mimeData()) : DropPlan{};
    switch (plan.action) {
    case DropAction::OpenCardFolder:
        fileOpenPanel_->setCardFolder(plan.folder);
        fileOpenPanel_->rebuild(true);
        break;
    case DropAction::AddRecordings:
        for (const std::string& path : plan.recordings) {
            controller_->playlist().add(path);
        }
        controller_->playlistMoved(false);
        break;
    case DropAction::Refuse:
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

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
