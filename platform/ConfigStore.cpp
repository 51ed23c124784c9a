#include "platform/ConfigStore.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSettings>
#include <memory>

namespace kv::platform {

namespace {

// QSettings writes its file through a temporary and a rename, holding
// "<file>.lock" meanwhile.
std::unique_ptr<QSettings> openStore() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Brontel"), QStringLiteral("Pellumo"));
}

// A writer killed between making its temporary ("<file>.XXXXXX") and the
// rename leaves the temporary behind, and QSettings never removes it. Under
// the store's own lock no writer is at work, so every such name left is one
// (all-lowercase suffixes such as ".backup" are passed over: they look like a
// name a person gave).
void removeLeftTemporaries(const QString& file) {
    QLockFile lock(file + QStringLiteral(".lock"));
    if (!lock.tryLock(0)) {
        return; // someone is writing now; the next save looks again
    }
    const QFileInfo info(file);
    const QRegularExpression temporary(
        QStringLiteral("^%1\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(info.fileName())));
    QDir folder = info.dir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        const QString suffix = name.right(6);
        const bool word =
            suffix == suffix.toLower() && !suffix.contains(QRegularExpression("[0-9]"));
        if (temporary.match(name).hasMatch() && !word) {
            folder.remove(name);
        }
    }
}

} // namespace

QString readConfig() {
    return openStore()->value(QStringLiteral("config")).toString();
}

bool writeConfig(const QString& text) {
    auto store = openStore();
    store->setValue(QStringLiteral("config"), text);
    store->sync();
    const bool saved = store->status() == QSettings::NoError;
    removeLeftTemporaries(store->fileName());
    return saved;
}

} // namespace kv::platform
