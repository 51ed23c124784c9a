// The text commands that the engine sends through cmd_direct, parsed into a
// plain value. Parsing is strict: anything that does not match one of the
// known forms comes back as Command::Kind::Invalid with a reason.
#pragma once

#include <string>
#include <string_view>

namespace vidplay2 {

struct Command {
    enum class Kind {
        Invalid,
        LoadPair,      // mvox_loadfile "front" "rear"
        Pause,         // pause (toggle)
        Stop,          // pt_step 1 1
        SeekRelative,  // seek <seconds> [0]
        SeekPercent,   // seek <percent> 1
        SeekAbsolute,  // seek <seconds> 2
        SpeedAdd,      // speed_incr <delta>
        SpeedMultiply, // speed_mult <factor>
        SpeedSet,      // speed_set <factor> [2]
        VolumeAdd,     // volume <delta>
        VolumeSet,     // volume <value> <nonzero>
        GetLength,     // get_time_length
        Quit,          // quit [code]
    };

    Kind kind = Kind::Invalid;
    double value = 0;
    std::string front;
    std::string rear;
    std::string error; // why an Invalid command was refused
};

Command parseCommand(std::string_view text);

const char* commandName(Command::Kind kind);

} // namespace vidplay2
