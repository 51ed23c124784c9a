// How much of the video the decoders skip, and whether sound plays, at a
// playback speed.
//
// Decoding every picture of both channels costs speed x the 1x decoding work;
// past some speed no machine keeps up, and the position, telemetry and
// timeline would fall behind the asked rate. The decoders then skip pictures
// that nothing else needs: first the non-reference pictures (B-frames, which
// many camera streams do not have), then everything but the key frames. Both
// channels skip alike, so the stack still pairs the same moments.
#pragma once

namespace vidplay2 {

enum class Skip {
    None,   // every picture is decoded
    NonRef, // pictures no other picture refers to are skipped
    NonKey, // only key frames are decoded
};

struct Pace {
    Skip skip = Skip::None;
    bool sound = true; // the front's audio is part of the graph

    bool operator==(const Pace&) const = default;
};

// Up to this speed every picture is decoded.
inline constexpr double kFullDecodeSpeed = 2.0;
// Up to this speed non-reference pictures are skipped; above it only key
// frames are decoded.
inline constexpr double kReferenceDecodeSpeed = 4.0;
// Above this speed nothing is heard: sound sped up further is noise to a
// listener, and time-stretching it costs CPU the pictures need.
inline constexpr double kAudibleSpeed = 4.0;

// Skip steps beyond what the speed alone asks for, for a machine on which the
// video fell behind; the most there is to take is two (to key frames only).
inline constexpr int kMostEscalation = 2;

// The pace for `speed`, `escalation` steps (0 to kMostEscalation) further
// towards key frames only; at 1x or slower every picture is decoded.
Pace paceFor(double speed, int escalation = 0);

// The value of mpv's "vd-lavc-skipframe" option for a skip level.
const char* skipFrameOption(Skip skip);

// What a second of the recording costs this process to play with every
// picture decoded, learnt while it plays. Recent playing counts most: once
// more than kCostMemory seconds are measured, the older share is halved.
class PlayCost {
public:
    // `cpuSeconds` of the process went into `played` seconds of the recording;
    // stretches that played nothing are left out.
    void add(double cpuSeconds, double played);
    // CPU seconds per second of recording; NaN until kLeastMeasuredPlay
    // seconds have been measured.
    double perSecond() const;

private:
    double cpu_ = 0;
    double played_ = 0;
};

inline constexpr double kLeastMeasuredPlay = 2.0;
inline constexpr double kCostMemory = 20.0;
// Above 1x, decoding every picture may take this share of the machine's cores;
// the rest is left to the rendering, the viewer and the rest of the desktop.
inline constexpr double kDecodeCoreShare = 0.7;

// The skip steps beyond the speed's own that the measured cost asks for at
// `speed`: all of them when decoding every picture at that speed would need
// more than kDecodeCoreShare of `cores` (the machine cannot keep up, so it
// goes to key frames at once instead of falling behind first), none when it
// fits or the cost is not known yet.
int escalationFor(double speed, double costPerSecond, unsigned cores);

} // namespace vidplay2
