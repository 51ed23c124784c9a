#include "tools/skin/WaveSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kv::skin {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = kWaveRate;

using Buffer = std::vector<double>;

Buffer silence(double seconds) {
    return Buffer(static_cast<size_t>(std::lround(seconds * kRate)), 0.0);
}

// A struck, bell-like note: a few partials, each decaying at its own rate,
// with a short attack so that it never clicks.
void bell(Buffer& out, double start, double freq, double gain, double decay,
          double brightness = 0.35) {
    struct Partial {
        double ratio, level, decayScale;
    };
    const Partial partials[] = {{1.0, 1.0, 1.0},
                                {2.0, brightness, 0.55},
                                {3.0, brightness * 0.35, 0.35},
                                {4.2, brightness * 0.12, 0.25}};
    const size_t first = static_cast<size_t>(std::lround(start * kRate));
    const double attack = 0.006;
    for (size_t i = first; i < out.size(); ++i) {
        const double t = double(i - first) / kRate;
        const double env = std::min(1.0, t / attack);
        double v = 0;
        for (const Partial& p : partials) {
            v += p.level * std::exp(-t / (decay * p.decayScale)) *
                 std::sin(2 * kPi * freq * p.ratio * t);
        }
        out[i] += gain * env * v;
    }
}

// A soft tone with a raised-cosine envelope (attack, hold, release).
void tone(Buffer& out, double start, double length, double freq, double gain, double odd = 0.0) {
    const size_t first = static_cast<size_t>(std::lround(start * kRate));
    const size_t count = static_cast<size_t>(std::lround(length * kRate));
    const double edge = std::min(0.02, length / 4);
    for (size_t k = 0; k < count && first + k < out.size(); ++k) {
        const double t = double(k) / kRate;
        double env = 1;
        if (t < edge) {
            env = 0.5 - 0.5 * std::cos(kPi * t / edge);
        } else if (t > length - edge) {
            env = 0.5 - 0.5 * std::cos(kPi * (length - t) / edge);
        }
        const double v = std::sin(2 * kPi * freq * t) + odd * std::sin(2 * kPi * 3 * freq * t) / 3 +
                         odd * 0.5 * std::sin(2 * kPi * 5 * freq * t) / 5;
        out[first + k] += gain * env * v;
    }
}

// Scales the buffer so its peak is `peak` and fades the very end to zero.
void finish(Buffer& out, double peak) {
    double m = 0;
    for (double v : out) {
        m = std::max(m, std::fabs(v));
    }
    if (m > 0) {
        for (double& v : out) {
            v *= peak / m;
        }
    }
    const size_t fade = std::min<size_t>(out.size(), kRate / 100);
    for (size_t k = 0; k < fade; ++k) {
        out[out.size() - 1 - k] *= double(k) / fade;
    }
}

Buffer click() {
    // A short, rounded tick: a damped 1.9 kHz ping over a low body.
    Buffer b = silence(0.06);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / kRate;
        const double env = std::min(1.0, t / 0.0008);
        b[i] = env * (0.8 * std::exp(-t / 0.006) * std::sin(2 * kPi * 1900 * t) +
                      0.5 * std::exp(-t / 0.012) * std::sin(2 * kPi * 620 * t));
    }
    finish(b, 0.45);
    return b;
}

Buffer chime() {
    // Two soft notes a fourth apart: G5, C6.
    Buffer b = silence(0.9);
    bell(b, 0.0, 783.99, 0.8, 0.28, 0.25);
    bell(b, 0.12, 1046.5, 0.9, 0.36, 0.25);
    finish(b, 0.5);
    return b;
}

Buffer jingle() {
    // Rising arpeggio C5 E5 G5 C6 over a warm pad, resolving on a chord.
    Buffer b = silence(2.8);
    const double notes[] = {523.25, 659.25, 783.99, 1046.5};
    for (int k = 0; k < 4; ++k) {
        bell(b, 0.05 + 0.2 * k, notes[k], 0.7, 0.55, 0.3);
    }
    const double chord[] = {523.25, 659.25, 783.99, 1046.5, 1318.5};
    for (double f : chord) {
        bell(b, 0.95, f, 0.42, 0.85, 0.2);
    }
    tone(b, 0.0, 2.7, 130.81, 0.22); // C3 pad
    tone(b, 0.0, 2.7, 196.0, 0.14);  // G3
    // Let the pad breathe out slowly over the last second.
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / kRate;
        if (t > 1.7) {
            b[i] *= std::max(0.0, 1.0 - (t - 1.7) / 1.1);
        }
    }
    finish(b, 0.55);
    return b;
}

Buffer error() {
    // Two low, rounded tones falling: A4 then F4, a little reedy.
    Buffer b = silence(0.6);
    tone(b, 0.0, 0.22, 440.0, 0.7, 0.35);
    tone(b, 0.26, 0.3, 349.23, 0.7, 0.35);
    finish(b, 0.5);
    return b;
}

Buffer sweep() {
    // A falling glide from 1400 Hz to 260 Hz: the list swept away.
    Buffer b = silence(0.45);
    double phase = 0;
    const double length = 0.42;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / kRate;
        if (t > length) {
            break;
        }
        const double f = 1400 * std::pow(260.0 / 1400, t / length);
        phase += 2 * kPi * f / kRate;
        const double env = std::sin(kPi * t / length);
        b[i] = env * env * (std::sin(phase) + 0.25 * std::sin(2 * phase));
    }
    finish(b, 0.45);
    return b;
}

Buffer closing() {
    // Falling G5 E5 C5, the start-up's notes in reverse.
    Buffer b = silence(1.1);
    bell(b, 0.0, 783.99, 0.7, 0.3, 0.25);
    bell(b, 0.16, 659.25, 0.7, 0.32, 0.25);
    bell(b, 0.32, 523.25, 0.8, 0.5, 0.25);
    finish(b, 0.5);
    return b;
}

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

void putTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
    for (int k = 0; k < 4; ++k) {
        out.push_back(uint8_t(tag[k]));
    }
}

} // namespace

std::vector<int16_t> synthesise(int number) {
    Buffer b;
    switch (number) {
    case 284:
        b = click();
        break;
    case 287:
        b = chime();
        break;
    case 290:
        b = jingle();
        break;
    case 291:
        b = error();
        break;
    case 292:
        b = sweep();
        break;
    case 293:
        b = closing();
        break;
    default:
        return {};
    }
    std::vector<int16_t> samples(b.size());
    for (size_t i = 0; i < b.size(); ++i) {
        samples[i] = int16_t(std::lround(std::clamp(b[i], -1.0, 1.0) * 32767));
    }
    return samples;
}

std::vector<uint8_t> wavFile(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, kRate);
    put32(out, kRate * 2);
    put16(out, 2);
    put16(out, 16);
    putTag(out, "data");
    put32(out, dataBytes);
    for (int16_t s : samples) {
        put16(out, uint16_t(s));
    }
    return out;
}

} // namespace kv::skin
