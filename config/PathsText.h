// The settings panel's folders and channel choices as one stored text: the
// capture folder and its front and rear flags, the copy folder and its flags,
// and the settings folder, each followed by "?". The folders are stored
// escaped (config/FieldText.h), so a "?" in a folder name stays in its field.
#pragma once

#include <cstddef>
#include <string>

namespace kv {

struct PathsSettings {
    std::string captureFolder;
    bool captureFront = true;
    bool captureRear = true;
    std::string copyFolder;
    bool copyFront = true;
    bool copyRear = true;
    std::string settingsFolder;
};

// The values before anything is stored: captures and copies go to
// `tempFolder`, the settings folder is `driveRoot` + "Setup/".
PathsSettings defaultPaths(const std::string& tempFolder, const std::string& driveRoot);

// Reads the fields present; an empty folder falls back to its default, a flag
// is set when its number is not 0.
PathsSettings parsePathsText(const std::string& text, const PathsSettings& defaults);
std::string buildPathsText(const PathsSettings& paths);

// How long a folder is shown in full on the settings panel: a folder of this
// many characters or more is cut to them and followed by "...".
inline constexpr std::size_t kShownFolderLength = 13;
// The folder as the settings panel shows it (characters, not bytes, of UTF-8).
std::string shownFolderText(const std::string& folder);
// The folder chooser's answer as a stored folder: with a trailing "/". An
// empty answer (the chooser was cancelled) keeps `current`.
std::string chosenFolder(const std::string& chosen, const std::string& current);

} // namespace kv
