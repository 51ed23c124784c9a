// What the main window takes from the file open panel.
#include "CKorvel_PCMgrDlg.h"

namespace kv {

std::optional<std::string> CKorvel_PCMgrDlg::fileOpenEntry(int) const {
    return std::nullopt;
}

void CKorvel_PCMgrDlg::addFromPanel(int) {}

} // namespace kv
