/*
 * Compares the file already at the path with the embedded bytes and returns early when they match.
 * Otherwise it creates the parent folders, writes the bytes through AtomicFile and commits them,
 * then adds owner read and execute permission.
 */
#include "app/ModuleInstaller.h"

#include "common/AtomicFile.h"

#include <QFile>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace kv {

namespace fs = std::filesystem;

InstallResult installModule(const QByteArray& module, const QString& path) {
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        // Because the size is compared first, a file of another length is never read; a file that
        // cannot be opened falls through to writing.
        if (existing.size() == module.size() && existing.readAll() == module) {
            return InstallResult::AlreadyCurrent;
        }
        existing.close();
    }
    const fs::path target = fs::path(path.toStdString());
    std::error_code error;
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), error);
        if (error) {
            return InstallResult::CannotWrite;
        }
    }
    AtomicFile file(target);
    if (!file.open() || !file.write(std::string_view(module.constData(), size_t(module.size()))) ||
        !file.commit()) {
        return InstallResult::CannotWrite;
    }
    // The error from setting permissions is not checked, so the result is Written either way.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::add,
                    error);
    return InstallResult::Written;
}

} // namespace kv
