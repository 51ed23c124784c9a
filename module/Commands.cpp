/*
 * Turns one command text into a Command: the text is split into tokens, the first token picks the
 * command, and each command checks its argument count and forms before filling in the kind, value
 * or paths. A failure returns a Command whose error holds the reason. Numbers come only from
 * unquoted tokens and paths only from quoted ones. commandName maps a kind back to its command
 * word.
 */
#include "module/Commands.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace vidplay2 {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Remembering the quoting keeps a quoted "5" from being read as a number and an unquoted word from
// serving as a path.
struct Token {
    std::string text;
    bool quoted = false;
};

// Splits on blanks; a token that starts with a double quote runs to the next
// double quote that is not escaped and may hold blanks. Inside quotes \" stands
// for a double quote and \\ for a backslash; any other backslash is kept as it
// is. An unterminated quote is an error.
std::optional<std::vector<Token>> tokenize(std::string_view text, std::string& error) {
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < text.size()) {
        if (isBlank(text[i])) {
            ++i;
            continue;
        }
        Token token;
        if (text[i] == '"') {
            size_t end = i + 1;
            for (; end < text.size() && text[end] != '"'; ++end) {
                if (text[end] == '\\' && end + 1 < text.size() &&
                    (text[end + 1] == '"' || text[end + 1] == '\\')) {
                    ++end;
                }
                token.text += text[end];
            }
            if (end >= text.size()) {
                error = "unterminated quote";
                return std::nullopt;
            }
            token.quoted = true;
            i = end + 1;
            // A closing quote must be followed by a blank or the end, so "a"b is rejected instead
            // of being split into two tokens.
            if (i < text.size() && !isBlank(text[i])) {
                error = "text directly after a closing quote";
                return std::nullopt;
            }
        } else {
            size_t end = i;
            while (end < text.size() && !isBlank(text[end])) {
                // A quote may only open a token, so a word such as ab"c is rejected.
                if (text[end] == '"') {
                    error = "quote inside a word";
                    return std::nullopt;
                }
                ++end;
            }
            token.text = std::string(text.substr(i, end - i));
            i = end;
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

// Reads an unquoted token as a finite double that uses every character; a leading plus is skipped
// because from_chars does not accept one, so +2.5 gives 2.5.
std::optional<double> number(const Token& token) {
    if (token.quoted || token.text.empty()) {
        return std::nullopt;
    }
    const char* first = token.text.data();
    const char* last = first + token.text.size();
    if (*first == '+') {
        ++first;
    }
    double value = 0;
    auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    // from_chars parses inf and nan, which are refused here; overflow, trailing text as in 1.5x
    // and an empty rest after a lone + fail too.
    if (ec != std::errc() || ptr != last || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// The same rules for a whole number in long range; 7.0 fails because the parse stops at the dot.
std::optional<long> integer(const Token& token) {
    if (token.quoted || token.text.empty()) {
        return std::nullopt;
    }
    const char* first = token.text.data();
    const char* last = first + token.text.size();
    if (*first == '+') {
        ++first;
    }
    long value = 0;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last) {
        return std::nullopt;
    }
    return value;
}

Command invalid(std::string why) {
    Command c;
    c.error = std::move(why);
    return c;
}

Command make(Command::Kind kind, double value = 0) {
    Command c;
    c.kind = kind;
    c.value = value;
    return c;
}

} // namespace

// Each branch checks the argument count before the argument forms; tokens beyond the allowed count
// fail rather than being ignored.
Command parseCommand(std::string_view text) {
    std::string error;
    auto parsed = tokenize(text, error);
    if (!parsed) {
        return invalid(error);
    }
    const std::vector<Token>& t = *parsed;
    if (t.empty()) {
        return invalid("empty command");
    }
    if (t[0].quoted) {
        return invalid("command word in quotes");
    }
    const std::string& word = t[0].text;
    const size_t args = t.size() - 1;

    if (word == "mvox_loadfile") {
        // Both paths must be quoted; the rear may be the empty string "" but the front may not.
        if (args != 2 || !t[1].quoted || !t[2].quoted) {
            return invalid("expects two quoted paths");
        }
        if (t[1].text.empty()) {
            return invalid("empty front path");
        }
        Command c = make(Command::Kind::LoadPair);
        c.front = t[1].text;
        c.rear = t[2].text;
        return c;
    }
    if (word == "pause" || word == "get_time_length") {
        if (args != 0) {
            return invalid("takes no arguments");
        }
        return make(word == "pause" ? Command::Kind::Pause : Command::Kind::GetLength);
    }
    if (word == "quit") {
        // The optional number is checked but not kept.
        if (args > 1 || (args == 1 && !integer(t[1]))) {
            return invalid("takes at most one whole number");
        }
        return make(Command::Kind::Quit);
    }
    if (word == "pt_step") {
        if (args < 1 || args > 2) {
            return invalid("expects a step and an optional force flag");
        }
        auto step = integer(t[1]);
        if (!step || (args == 2 && !integer(t[2]))) {
            return invalid("expects whole numbers");
        }
        // pt_step 1 becomes a stop; the force flag is checked and dropped, and pt_step 2 fails.
        if (*step != 1) {
            return invalid("only a step of 1 is supported");
        }
        return make(Command::Kind::Stop);
    }
    if (word == "seek") {
        if (args < 1 || args > 2) {
            return invalid("expects a value and an optional type");
        }
        auto value = number(t[1]);
        if (!value) {
            return invalid("bad seek value");
        }
        long type = 0;
        if (args == 2) {
            auto parsedType = integer(t[2]);
            if (!parsedType || *parsedType < 0 || *parsedType > 2) {
                return invalid("seek type must be 0, 1 or 2");
            }
            type = *parsedType;
        }
        // The type indexes this table, so seek 50 1 gives SeekPercent with 50 and seek 10 gives
        // SeekRelative with 10; the range check above keeps the index in 0..2.
        static constexpr Command::Kind kinds[] = {
            Command::Kind::SeekRelative, Command::Kind::SeekPercent, Command::Kind::SeekAbsolute};
        return make(kinds[type], *value);
    }
    if (word == "speed_incr" || word == "speed_mult" || word == "speed_set") {
        const bool set = word == "speed_set";
        // Only speed_set takes a second whole number, checked and not kept; speed_incr 1 2 fails
        // here.
        if (args < 1 || args > (set ? 2u : 1u)) {
            return invalid("bad argument count");
        }
        auto value = number(t[1]);
        if (!value || (args == 2 && !integer(t[2]))) {
            return invalid("bad speed value");
        }
        // An increment may be zero or negative; only factors and set speeds must be above zero.
        if (word == "speed_incr") {
            return make(Command::Kind::SpeedAdd, *value);
        }
        if (*value <= 0) {
            return invalid("speed factor must be positive");
        }
        return make(set ? Command::Kind::SpeedSet : Command::Kind::SpeedMultiply, *value);
    }
    if (word == "volume") {
        if (args < 1 || args > 2) {
            return invalid("expects a value and an optional absolute flag");
        }
        auto value = number(t[1]);
        if (!value) {
            return invalid("bad volume value");
        }
        bool absolute = false;
        if (args == 2) {
            auto flag = integer(t[2]);
            if (!flag) {
                return invalid("bad absolute flag");
            }
            // Any nonzero flag counts as absolute: volume 30 1 gives VolumeSet 30, volume -5 gives
            // VolumeAdd -5.
            absolute = *flag != 0;
        }
        return make(absolute ? Command::Kind::VolumeSet : Command::Kind::VolumeAdd, *value);
    }
    return invalid("unknown command");
}

// Several kinds share one word, so the mapping back is not one to one: all three seek kinds give
// seek.
const char* commandName(Command::Kind kind) {
    switch (kind) {
    case Command::Kind::Invalid:
        return "invalid";
    case Command::Kind::LoadPair:
        return "mvox_loadfile";
    case Command::Kind::Pause:
        return "pause";
    case Command::Kind::Stop:
        return "pt_step";
    case Command::Kind::SeekRelative:
    case Command::Kind::SeekPercent:
    case Command::Kind::SeekAbsolute:
        return "seek";
    case Command::Kind::SpeedAdd:
        return "speed_incr";
    case Command::Kind::SpeedMultiply:
        return "speed_mult";
    case Command::Kind::SpeedSet:
        return "speed_set";
    case Command::Kind::VolumeAdd:
    case Command::Kind::VolumeSet:
        return "volume";
    case Command::Kind::GetLength:
        return "get_time_length";
    case Command::Kind::Quit:
        return "quit";
    }
    // Reached only for a value outside the listed cases, such as one cast from an integer.
    return "?";
}

} // namespace vidplay2
