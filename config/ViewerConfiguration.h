// The viewer's own configuration as one stored text: the viewer settings
// record, the card and event folders, the volume and the settings panel's
// paths text, each field followed by "?". The free texts (password, vehicle
// number, folders) are stored escaped (config/FieldText.h), so a "?" in a
// folder name never moves the fields after it.
#pragma once

#include "config/ViewerSettingsRecord.h"

#include <optional>
#include <string>

namespace kv {

struct ViewerConfiguration {
    ViewerSettingsRecord record;
    std::string cardFolder;
    std::string eventFolder;
    int volumePos = 67;
    // The rest of the text from field 9 on; nothing when the text had no such field.
    std::optional<std::string> pathsText;
    // The event folder field was present (the start-up read of the recorder's
    // settings file then looks next to it).
    bool hasEventFolder = false;
};

// The configuration a stored text gives. An empty text is a first run: level
// 2, zone 21, km/h, no password, the card folder `driveRoot` and its
// EventMovie folder. Otherwise the fields present are taken in order and the
// missing ones stay zero or empty; a volume outside 0 ... 135 becomes 67.
// Texts longer than the record's fields are cut to them.
ViewerConfiguration parseConfiguration(const std::string& text, const std::string& driveRoot);

// The text stored for a configuration. A card folder holding a "*" after its
// first character is stored as `cardFolderRoot` (the root of its drive).
std::string buildConfiguration(const ViewerConfiguration& configuration,
                               const std::string& cardFolderRoot);

} // namespace kv
