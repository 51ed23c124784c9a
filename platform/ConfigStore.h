// The viewer's one stored text value ("config"), kept per user in the XDG
// configuration folder (organisation "Brontel", application "Pellumo").
#pragma once

#include <QString>

namespace kv::platform {

// The stored text; empty when there is none or it cannot be read.
QString readConfig();
// Replaces the stored text as a whole (a failed write leaves the old one).
bool writeConfig(const QString& text);

} // namespace kv::platform
