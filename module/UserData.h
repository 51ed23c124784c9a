// Reads the telemetry index of a front recording: the "udat" box with its TIME
// (or RTCD), GPSI and SENS boxes, found and checked the same way as the engine
// does (common/RecordingLayout.h). The module only needs the number of samples
// and their times, to turn the play position into a sample index.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vidplay2 {

struct UserDataIndex {
    bool found = false;          // a well-formed udat box was read
    int32_t sampleCount = 0;     // records present in all three boxes (GPS and sensor
                                 // boxes alone when the TIME box is empty)
    std::vector<uint32_t> times; // TIME records, one per sample; empty when there are none
    std::vector<bool> rmc;       // whether each sample's GPS record is an RMC sentence
};

// Never throws; a file without a usable udat box gives found == false and 0 samples.
UserDataIndex readUserDataIndex(const std::string& path);

// Parses a udat box held in memory (starting at its size field; `size` bytes
// were copied, which bound the inner boxes).
UserDataIndex parseUserData(const uint8_t* data, size_t size);

// The sample index for a play position. The TIME records are used when they are
// in order and count milliseconds or whole seconds, from 0 or from any start,
// within the recording's length; of records with the same time the RMC one is
// taken. Otherwise the samples are spread evenly over the length. Always within
// [0, count - 1], or 0 when there are no samples. Any time or length (NaN,
// infinite, negative) is accepted.
int32_t sampleIndexAt(const UserDataIndex& index, double seconds, double lengthSeconds);

} // namespace vidplay2
