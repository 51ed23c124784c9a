// Puts the player module file where the engine loads it from.
#pragma once

#include <QByteArray>
#include <QString>

namespace kv {

enum class InstallResult {
    AlreadyCurrent, // the file holds exactly the embedded bytes
    Written,        // the file was missing or different and has been (re)written
    CannotWrite,    // the folder or the file cannot be written
};

// Writes `module` to `path` when the file there is missing or differs from it,
// through a temporary file in the same folder and a rename, so that a reader
// never sees a half-written module.
InstallResult installModule(const QByteArray& module, const QString& path);

} // namespace kv
