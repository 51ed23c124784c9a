// The viewer's six sounds, synthesised: 16-bit PCM, mono, 44 100 Hz.
#pragma once

#include <cstdint>
#include <vector>

namespace kv::skin {

constexpr int kWaveRate = 44100;

// The samples of wave `number` (284, 287, 290, 291, 292, 293); empty for any
// other number.
std::vector<int16_t> synthesise(int number);

// A complete RIFF/WAVE file around the samples.
std::vector<uint8_t> wavFile(const std::vector<int16_t>& samples);

} // namespace kv::skin
