#include "app/ModuleInstaller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kv {

InstallResult installModule(const QByteArray& module, const QString& path) {
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        if (existing.size() == module.size() && existing.readAll() == module) {
            return InstallResult::AlreadyCurrent;
        }
        existing.close();
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return InstallResult::CannotWrite;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(module) != module.size() || !file.commit()) {
        return InstallResult::CannotWrite;
    }
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ReadOwner);
    return InstallResult::Written;
}

} // namespace kv
