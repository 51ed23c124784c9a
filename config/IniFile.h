// A profile file in the INI layout ("[Section]" lines followed by "Key=value"
// lines), read and edited without disturbing anything we do not touch.
//
// Section and key names compare case-insensitively (ASCII) and with blanks
// around them ignored; when a name occurs twice, the first occurrence counts.
// Lines whose first non-blank character is ';' are comments. Editing keeps
// every other line byte for byte, with its own line ending; lines that are
// added take the ending the file already uses (CR LF for a new file). Lines
// end in LF or CR LF, or in CR in a file that holds no LF at all; elsewhere a
// lone CR belongs to its line's text. A UTF-8 byte-order mark at the start is
// kept and does not belong to the first line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class IniFile {
public:
    IniFile() = default;
    explicit IniFile(std::string_view text);

    // The whole file, or nothing when it cannot be opened or read.
    static std::optional<IniFile> read(const std::filesystem::path& path);
    // The file's keys; no keys at all when it cannot be read.
    static IniFile readOrEmpty(const std::filesystem::path& path);

    // The text after the key's '=' up to the end of its line, blanks
    // included; empty when the key or its section is absent.
    std::string value(std::string_view section, std::string_view key) const;

    // Replaces an existing key's value where it stands, or adds the key at
    // the end of its section, or adds the section with the key at the end of
    // the file. A value is cut at its first line break so that it cannot
    // spill into further lines (see storableValue()).
    void setValue(std::string_view section, std::string_view key, std::string_view value);

    std::string text() const;

    // What setValue() stores of `value`, and value() then reads back: the text
    // before its first line break (LF, or CR and LF in a file of CR-only
    // lines) without CRs at its end. A CR inside the value stays.
    std::string_view storableValue(std::string_view value) const;

    // Replaces the file at `path` with text() in one step: a temporary file
    // next to it is written, flushed to disk and renamed over it. A symbolic
    // link is followed, and an existing file's permission bits are kept.
    // Returns false (leaving any old file as it was) when anything fails.
    bool write(const std::filesystem::path& path) const;

private:
    struct Line {
        std::string body;   // without the line ending
        std::string ending; // "\r\n", "\n" or "" (last line without one)
    };

    // Index of the section's header line, or npos.
    std::size_t findSection(std::string_view section) const;
    // Index of the key's line in the section starting at `header`, or npos;
    // `end` receives the index after the section's last key (or its header).
    std::size_t findKey(std::size_t header, std::string_view key, std::size_t& end) const;
    std::string newLineEnding() const;

    std::vector<Line> lines_;
    bool byteOrderMark_ = false;
    bool crOnly_ = false;
};

} // namespace kv
