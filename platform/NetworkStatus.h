// Whether the system reports a network connection. Like the query it stands
// for, this tells whether a network is configured, not whether the internet
// answers. A system that cannot say (no network service to ask) counts as
// connected; the pages that use the network report their own failures.
#pragma once

#include <optional>

namespace kv::platform {

bool networkConnected();

// Tests decide the answer (none: ask the system).
void setNetworkConnectedOverride(std::optional<bool> connected);

} // namespace kv::platform
