/*
 * Keeps an INI file as a list of lines, each with its body and its own line ending, plus whether a
 * UTF-8 byte order mark led it, so text() gives back an unedited file byte for byte. Section and
 * key names match after trimming blanks and ignoring ASCII case, and the first match wins. value
 * returns the raw text after a key's '='; setValue first strips line breaks from the value, then
 * edits that text in place, inserts a missing key after the section's last entry, or appends a new
 * section at the end. write passes the whole text to AtomicFile::writeWhole.
 */
#include "config/IniFile.h"

#include "common/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <initializer_list>
#include <string>

namespace kv {

namespace {

constexpr std::size_t npos = std::string::npos;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view trimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool sameName(std::string_view a, std::string_view b) {
    // Only ASCII letters fold, independent of the locale.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// The name of a "[Section]" line, or nothing for any other line.
std::optional<std::string_view> sectionName(std::string_view body) {
    const std::string_view line = trimBlanks(body);
    if (line.empty() || line.front() != '[') {
        return std::nullopt;
    }
    const std::size_t close = line.find(']');
    // A missing ']' takes the rest of the line: "[Setup" names Setup, and "[ Setup ] x" names
    // Setup too.
    return trimBlanks(line.substr(1, close == npos ? npos : close - 1));
}

bool isComment(std::string_view body) {
    const std::string_view line = trimBlanks(body);
    return !line.empty() && line.front() == ';';
}

std::string joined(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (const std::string_view piece : pieces) {
        text += piece;
    }
    return text;
}

} // namespace

IniFile::IniFile(std::string_view text) {
    if (text.starts_with(kByteOrderMark)) {
        byteOrderMark_ = true;
        text.remove_prefix(kByteOrderMark.size());
    }
    // Lines end in LF or CR LF; a file without any LF but with CRs is a file
    // of CR-only lines. Elsewhere a lone CR is part of its line.
    crOnly_ = text.find('\n') == npos && text.find('\r') != npos;
    const char lineBreak = crOnly_ ? '\r' : '\n';
    // A break at the very end finishes the loop without adding an empty line, so "a\n" is one
    // line.
    while (!text.empty()) {
        const std::size_t breakAt = text.find(lineBreak);
        std::string_view piece = text.substr(0, breakAt);
        std::string_view ending;
        if (breakAt == npos) {
            text = {};
        } else {
            text.remove_prefix(breakAt + 1);
            // Only in LF files does a CR before the LF count as the ending: "a=1\r\nb=2" yields
            // ("a=1", CR LF) and ("b=2", no ending).
            const bool crlf = !crOnly_ && !piece.empty() && piece.back() == '\r';
            piece.remove_suffix(crlf ? 1 : 0);
            ending = crOnly_ ? "\r" : crlf ? "\r\n" : "\n";
        }
        lines_.push_back(Line{std::string(piece), std::string(ending)});
    }
}

std::optional<IniFile> IniFile::read(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // An interrupted read is retried; any other error closes the descriptor and reports
        // failure.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        text.append(buffer, std::size_t(n));
    }
    ::close(fd);
    return IniFile(text);
}

IniFile IniFile::readOrEmpty(const std::filesystem::path& path) {
    return read(path).value_or(IniFile());
}

std::size_t IniFile::findSection(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto name = sectionName(lines_[i].body);
        if (name && sameName(*name, trimBlanks(section))) {
            return i;
        }
    }
    return npos;
}

std::size_t IniFile::findKey(std::size_t header, std::string_view key, std::size_t& end) const {
    std::size_t found = npos;
    // end starts just after the header and moves past each entry line, so a new key lands after
    // the section's last entry and before any trailing blank or comment lines.
    end = header + 1;
    for (std::size_t i = header + 1; i < lines_.size() && !sectionName(lines_[i].body); ++i) {
        const std::string_view body = lines_[i].body;
        if (trimBlanks(body).empty() || isComment(body)) {
            continue;
        }
        end = i + 1;
        const std::size_t equals = body.find('=');
        // Later duplicates of a key still advance end but are never returned.
        if (found == npos && equals != npos &&
            sameName(trimBlanks(body.substr(0, equals)), trimBlanks(key))) {
            found = i;
        }
    }
    return found;
}

std::string IniFile::value(std::string_view section, std::string_view key) const {
    const std::size_t header = findSection(section);
    if (header == npos) {
        // An absent section, an absent key and an empty value all give an empty string.
        return {};
    }
    std::size_t end = 0;
    const std::size_t at = findKey(header, key, end);
    if (at == npos) {
        return {};
    }
    const std::string& body = lines_[at].body;
    return body.substr(body.find('=') + 1);
}

std::string IniFile::newLineEnding() const {
    for (const Line& line : lines_) {
        if (!line.ending.empty()) {
            return line.ending;
        }
    }
    // A file with no line break at all, including an empty one, gets CR LF.
    return "\r\n";
}

void IniFile::setValue(std::string_view section, std::string_view key, std::string_view value) {
    value = storableValue(value);
    const std::string ending = newLineEnding();
    const auto insert = [&](std::size_t at, std::string body) {
        // Only the file's last line can lack an ending; without one, the inserted line would join
        // it.
        if (at > 0 && lines_[at - 1].ending.empty()) {
            // A last line that ends in a CR keeps it as text: its own ending
            // then has to be CR LF.
            const bool endsInCr = !crOnly_ && lines_[at - 1].body.ends_with('\r');
            lines_[at - 1].ending = endsInCr ? "\r\n" : ending;
        }
        lines_.insert(lines_.begin() + std::ptrdiff_t(at), Line{std::move(body), ending});
    };

    const std::size_t header = findSection(section);
    if (header == npos) {
        // The header is inserted first so that the key lands after it at the new end.
        insert(lines_.size(), joined({"[", section, "]"}));
        insert(lines_.size(), joined({key, "=", value}));
        return;
    }
    std::size_t end = 0;
    const std::size_t at = findKey(header, key, end);
    if (at == npos) {
        insert(end, joined({key, "=", value}));
        return;
    }
    std::string& body = lines_[at].body;
    // Everything after the first '=' is replaced, including any trailing comment on that line.
    body.replace(body.find('=') + 1, npos, value);
}

std::string_view IniFile::storableValue(std::string_view value) const {
    if (crOnly_) {
        // In a CR-only file any CR or LF would start a new line, so the value stops at the first
        // of them.
        return value.substr(0, value.find_first_of("\r\n"));
    }
    // A CR directly before the line break would read back as part of a CR LF
    // ending, so trailing CRs go; CRs inside the value stay.
    value = value.substr(0, value.find('\n'));
    while (!value.empty() && value.back() == '\r') {
        value.remove_suffix(1);
    }
    return value;
}

std::string IniFile::text() const {
    // The mark that the constructor removed is written back first.
    std::string text(byteOrderMark_ ? kByteOrderMark : std::string_view());
    for (const Line& line : lines_) {
        text += line.body;
        text += line.ending;
    }
    return text;
}

bool IniFile::write(const std::filesystem::path& path) const {
    return AtomicFile::writeWhole(path, text());
}

} // namespace kv
