// Where the program keeps its files, after the XDG base directory rules:
// XDG_DATA_HOME (else ~/.local/share) and XDG_CONFIG_HOME (else ~/.config),
// the home folder from HOME (else the user's entry in the password database).
// A relative XDG value is not a valid base and is ignored.
#pragma once

#include <filesystem>

namespace kv::paths {

std::filesystem::path homeFolder();
std::filesystem::path dataHome();
std::filesystem::path configHome();

// The program's own folder under dataHome().
std::filesystem::path dataFolder();
// The installed player module file, loaded by the engine.
std::filesystem::path moduleFile();

} // namespace kv::paths
