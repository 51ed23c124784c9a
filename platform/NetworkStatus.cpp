/*
 * A test override, when set, answers first. Otherwise the answer comes from Qt's
 * network-information backend, and a missing backend counts as connected.
 */
#include "platform/NetworkStatus.h"

#include <QNetworkInformation>

namespace kv::platform {

namespace {
std::optional<bool> g_override;
} // namespace

void setNetworkConnectedOverride(std::optional<bool> connected) {
    g_override = connected;
}

bool networkConnected() {
    if (g_override) {
        return *g_override;
    }
    // Static, so the backend is loaded at most once, on the first call that is not overridden.
    static const bool backend =
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    const QNetworkInformation* info = backend ? QNetworkInformation::instance() : nullptr;
    if (!info) {
        return true;
    }
    // Every reachability other than Disconnected, Unknown included, counts as connected.
    return info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

} // namespace kv::platform
