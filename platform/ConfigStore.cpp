#include "platform/ConfigStore.h"

#include <QSettings>
#include <memory>

namespace kv::platform {

namespace {
// QSettings writes its file through a temporary and a rename.
std::unique_ptr<QSettings> openStore() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Brontel"), QStringLiteral("Pellumo"));
}
} // namespace

QString readConfig() {
    return openStore()->value(QStringLiteral("config")).toString();
}

bool writeConfig(const QString& text) {
    auto store = openStore();
    store->setValue(QStringLiteral("config"), text);
    store->sync();
    return store->status() == QSettings::NoError;
}

} // namespace kv::platform
