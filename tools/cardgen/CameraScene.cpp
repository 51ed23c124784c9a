// Camera-like pictures: a road scene seen from a moving car. The ground is a
// textured plane drawn in perspective, the sky and a skyline of buildings and
// trees lie above the horizon, and every frame carries sensor noise. Textures
// are made once per channel from value noise; a frame samples them with the
// car's position, sway and the camera's shake, so each picture differs from the
// last everywhere a real camera's would.
#include "tools/cardgen/Internal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

namespace kv::cardgen {

namespace {

// Each power-of-two size below (ground width and length, detail, cloud and skyline widths) is
// wrapped in draw with a bit mask, not a modulo, so changing one to a size that is not a power of
// two breaks the tiling.
constexpr double kPi = 3.14159265358979323846;

constexpr int kTexelsPerMetre = 32;
constexpr int kGroundWidth = 512;   // 16 m across, the road in the middle
constexpr int kGroundLength = 1024; // 32 m along the road, repeating
// Eight metres. Adding it to a distance measured from the road's centre gives a distance from
// column 0, so the road's centre lies at column 256.
constexpr double kGroundHalfWidth = 0.5 * kGroundWidth / kTexelsPerMetre;
constexpr int kDetailSize = 256; // fine grain, repeating
// A detail texel is a quarter of a ground texel, so the 256-texel detail grid repeats every 64
// ground texels, that is every 2 m.
constexpr int kDetailScale = 4;  // detail texels per ground texel
constexpr int kCloudWidth = 1024, kCloudHeight = 256;
constexpr int kSkylineWidth = 2048, kSkylineHeight = 128;

constexpr double kCameraHeight = 1.3;       // metres above the road
constexpr double kSpeed = 22.0;             // metres per second
constexpr double kRoadHalfWidth = 5.5;      // metres; a gravel shoulder and grass beyond
// This caps z for the rows just below the horizon, where the ground distance formula in draw grows
// without bound.
constexpr double kFarthest = 2000.0;        // metres; rows nearer the horizon show this far
// In draw, haze = 256 * z / (z + 45): at 45 m it is 128 (half), at 5 m it is 25, and it nears 256
// far away.
constexpr double kHazeDistance = 45.0;      // metres at which the ground is half haze
constexpr double kHorizonRow = 0.44;        // of the picture height, before shake
constexpr double kSkylineHeightPart = 0.14; // of the picture height

// The luma and chroma that distant ground fades toward.
constexpr uint8_t kHazeY = 150, kHazeU = 132, kHazeV = 124;

uint32_t mix32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// The state is advanced by reference, so successive calls on one state give a repeatable sequence;
// draw seeds one state per frame and channel.
uint64_t splitMix64(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// A value in [0, 1) for lattice point (i, j), repeating every period cells.
double lattice(int i, int j, int periodX, int periodY, uint32_t seed) {
    // C++ % keeps the sign of the dividend, so the period is added back before a second %: for i =
    // -1 and period 8, -1 % 8 = -1, then 7 % 8 = 7.
    i = ((i % periodX) + periodX) % periodX;
    j = ((j % periodY) + periodY) % periodY;
    // Dividing the 32-bit hash by 2^32 gives a value in [0, 1).
    return mix32(seed ^ mix32(uint32_t(i) * 0x9E3779B1U ^ mix32(uint32_t(j) + 0x85EBCA77U))) /
           4294967296.0;
}

// Smoothstep: it maps 0 to 0 and 1 to 1 with zero slope at both ends, so the noise shows no
// creases along lattice lines; t = 0.25 gives 0.15625.
double smooth(double t) {
    return t * t * (3 - 2 * t);
}

// Bilinear blend of the four corner values with smoothed weights. The result never leaves the
// range of the corners, so it stays in [0, 1).
double valueNoise(double x, double y, int periodX, int periodY, uint32_t seed) {
    const int i = int(std::floor(x)), j = int(std::floor(y));
    const double fx = smooth(x - i), fy = smooth(y - j);
    const double a = lattice(i, j, periodX, periodY, seed);
    const double b = lattice(i + 1, j, periodX, periodY, seed);
    const double c = lattice(i, j + 1, periodX, periodY, seed);
    const double d = lattice(i + 1, j + 1, periodX, periodY, seed);
    return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

// Fractal value noise in [0, 1) at (x, y) in [0, 1) x [0, 1), repeating at 1:
// the first octave has cellsX x cellsY cells, each further one twice as many
// at half the strength.
double fractal(double x, double y, int cellsX, int cellsY, int octaves, uint32_t seed) {
    // norm adds up the strengths, so sum / norm is a weighted mean that stays in [0, 1); five
    // octaves give norm = 0.96875.
    double sum = 0, norm = 0, strength = 0.5;
    for (int o = 0; o < octaves; ++o) {
        // Each octave gets its own seed so octaves are not scaled copies of each other. The period
        // equals the cell count, so the pattern wraps exactly at x = 1 and y = 1 and the textures
        // tile without seams.
        sum += strength * valueNoise(x * cellsX, y * cellsY, cellsX, cellsY, seed + 977U * o);
        norm += strength;
        strength *= 0.5;
        cellsX *= 2;
        cellsY *= 2;
    }
    return sum / norm;
}

// Signed grain of one texel, -amplitude .. amplitude.
int grain(int x, int y, uint32_t seed, int amplitude) {
    const uint32_t h = mix32(seed ^ mix32(uint32_t(x) * 0x27D4EB2DU + uint32_t(y)));
    // The hash modulo 2a + 1 has 2a + 1 values; amplitude 10 gives 21 values, -10..10. It is
    // uncorrelated between neighbouring texels, unlike the fractal noise.
    return int(h % uint32_t(2 * amplitude + 1)) - amplitude;
}

// The limits 16..235 are the limited range used for video luma; the conversion to an integer
// truncates the fraction.
uint8_t clampByte(double v) {
    return uint8_t(std::clamp(v, 16.0, 235.0));
}

// Planar Y, U and V at full texture resolution. alpha stays empty unless asked for, and set never
// writes it, so callers fill alpha themselves.
struct Texture {
    int width = 0, height = 0;
    std::vector<uint8_t> y, u, v, alpha;

    // u, v and alpha are sized from y.size(); this works only because y is declared before them
    // and members are initialised in declaration order.
    explicit Texture(int w = 0, int h = 0, bool withAlpha = false)
        : width(w), height(h), y(size_t(w) * h), u(y.size()), v(y.size()),
          alpha(withAlpha ? y.size() : 0) {}
    void set(int x, int row, double Y, double U, double V) {
        const size_t i = size_t(row) * width + x;
        y[i] = clampByte(Y);
        u[i] = clampByte(U);
        v[i] = clampByte(V);
    }
};

} // namespace

// One set per channel, built once by texturesFor and then only read by every frame of every scene
// on that channel.
struct SceneTextures {
    Texture road;  // the road with its markings and verges, kGroundWidth x kGroundLength
    Texture grass; // beyond the verges, same size, repeating both ways
    std::vector<int8_t> detail; // kDetailSize x kDetailSize signed grain over the ground
    Texture clouds;             // luma added to the sky where above 0
    Texture skyline;            // alpha 0 = sky
};

namespace {

Texture makeRoad(uint32_t seed) {
    Texture t(kGroundWidth, kGroundLength);
    for (int row = 0; row < t.height; ++row) {
        const double along = double(row) / kTexelsPerMetre;
        const double fy = double(row) / t.height;
        for (int x = 0; x < t.width; ++x) {
            // The + 0.5 samples the texel's centre; column 255 lies 0.016 m left of the centre.
            const double across = (x + 0.5) / kTexelsPerMetre - kGroundHalfWidth;
            const double fx = double(x) / t.width;
            const double side = std::fabs(across);
            double Y, U = 128, V = 128;
            if (side < kRoadHalfWidth) {
                // Asphalt: mottled grey with stones and darker patches.
                Y = 66 + 44 * (fractal(fx, fy, 8, 16, 5, seed) - 0.5) + grain(x, row, seed, 10);
                // A coarse noise layer darkens the asphalt by 14 wherever it exceeds 0.63.
                if (fractal(fx, fy, 2, 4, 3, seed + 11) > 0.63) {
                    Y -= 14;
                }
                U += 3 * (fractal(fx, fy, 4, 8, 2, seed + 23) - 0.5);
                const bool edgeLine = side > 5.1 && side < 5.25;
                // The lane line is 0.16 m wide at 1.8 m either side of the centre. It is painted
                // for 3 m of every 8 m, and 8 divides the 32 m length, so the dashes line up where
                // the texture repeats.
                const bool laneLine = std::fabs(side - 1.8) < 0.08 && std::fmod(along, 8.0) < 3.0;
                if (edgeLine || laneLine) {
                    // Worn white paint.
                    Y = 150 + 70 * fractal(fx, fy, 16, 32, 3, seed + 31) + grain(x, row, seed, 8);
                }
            } else if (side < kRoadHalfWidth + 0.7) {
                // Gravel shoulder.
                Y = 112 + 30 * (fractal(fx, fy, 16, 32, 4, seed + 41) - 0.5) +
                    grain(x, row, seed, 22);
                U = 122;
                V = 134;
            } else {
                // Grass verge.
                const double n = fractal(fx, fy, 8, 16, 5, seed + 53);
                Y = 84 + 70 * (n - 0.5) + grain(x, row, seed, 14);
                U = 102 + 14 * (n - 0.5);
                V = 112 + 10 * (fractal(fx, fy, 4, 8, 3, seed + 59) - 0.5);
            }
            t.set(x, row, Y, U, V);
        }
    }
    return t;
}

// draw uses this wherever a ground column falls outside the road texture. The masked column wraps
// it sideways as well as along the road.
Texture makeGrass(uint32_t seed) {
    Texture t(kGroundWidth, kGroundLength);
    for (int row = 0; row < t.height; ++row) {
        const double fy = double(row) / t.height;
        for (int x = 0; x < t.width; ++x) {
            const double fx = double(x) / t.width;
            const double n = fractal(fx, fy, 8, 16, 5, seed);
            double Y = 80 + 74 * (n - 0.5) + grain(x, row, seed, 16);
            // Where a coarse noise exceeds 0.6, the luma drops by 24 to draw bushes.
            if (fractal(fx, fy, 2, 4, 3, seed + 7) > 0.6) {
                Y -= 24; // bushes
            }
            t.set(x, row, Y, 100 + 16 * (n - 0.5),
                  114 + 12 * (fractal(fx, fy, 4, 8, 3, seed + 13) - 0.5));
        }
    }
    return t;
}

std::vector<int8_t> makeDetail(uint32_t seed) {
    std::vector<int8_t> d(size_t(kDetailSize) * kDetailSize);
    for (int row = 0; row < kDetailSize; ++row) {
        for (int x = 0; x < kDetailSize; ++x) {
            const double n =
                fractal(double(x) / kDetailSize, double(row) / kDetailSize, 32, 32, 2, seed);
            // The noise term spans -12..12 and the grain -9..9, so the sum of -21..21 fits in
            // int8_t.
            d[size_t(row) * kDetailSize + x] = int8_t(24 * (n - 0.5) + grain(x, row, seed, 9));
        }
    }
    return d;
}

Texture makeClouds(uint32_t seed) {
    Texture t(kCloudWidth, kCloudHeight);
    for (int row = 0; row < t.height; ++row) {
        for (int x = 0; x < t.width; ++x) {
            // There are 8 cells across and 2 down, so cloud shapes come out wide and flat.
            const double n = fractal(double(x) / t.width, double(row) / t.height, 8, 2, 6, seed);
            // Luma to add: white where the noise is high, none elsewhere.
            t.y[size_t(row) * t.width + x] = uint8_t(std::clamp((n - 0.48) * 260, 0.0, 70.0));
        }
    }
    return t;
}

// Columns are filled from the bottom row up and marked with alpha 255. Hills go first, and the
// building and tree stretches overwrite them where taller; untouched texels keep alpha 0 and show
// sky.
Texture makeSkyline(uint32_t seed) {
    Texture t(kSkylineWidth, kSkylineHeight, true);
    // Distant hills behind everything.
    for (int x = 0; x < t.width; ++x) {
        // Each hill is 15%..50% of the 128 rows tall, with one noise cell in y and x = 0..1, so
        // the outline wraps across the width.
        const double hill =
            kSkylineHeight * (0.15 + 0.35 * fractal(double(x) / t.width, 0, 6, 1, 4, seed));
        for (int row = kSkylineHeight - int(hill); row < kSkylineHeight; ++row) {
            const size_t i = size_t(row) * t.width + x;
            t.y[i] = uint8_t(128 + grain(x, row, seed, 4));
            t.u[i] = 136;
            t.v[i] = 122;
            t.alpha[i] = 255;
        }
    }
    // Buildings and trees in stretches of random width.
    for (int x0 = 0, part = 0; x0 < t.width; ++part) {
        const uint32_t h = mix32(seed ^ uint32_t(part) * 0x9E3779B1U);
        const int w = std::min(t.width - x0, 24 + int(h % 120));
        const bool building = (h >> 8) % 5 < 2;
        // Buildings are 30..119 rows tall, so their top row is 9 or lower and never leaves the
        // texture.
        const int height = building ? 30 + int((h >> 12) % 90) : 0;
        const int tone = 70 + int((h >> 20) % 70);
        for (int x = x0; x < x0 + w; ++x) {
            const double fx = double(x) / t.width;
            // A tree top lies 20..90 rows above the bottom and follows fine noise along x.
            const int top =
                building ? kSkylineHeight - height
                         : kSkylineHeight - int(20 + 70 * fractal(fx, 0.5, 64, 1, 4, seed + 5));
            for (int row = std::max(0, top); row < kSkylineHeight; ++row) {
                const size_t i = size_t(row) * t.width + x;
                double Y, U, V;
                if (building) {
                    // Lit windows are rows 4..8 of every 9 below the roof and columns 3..6 of
                    // every 7 from the stretch's start.
                    const bool window = (row - top) % 9 > 3 && (x - x0) % 7 > 2;
                    Y = tone + (window ? 45 : 0) + grain(x, row, seed, 6);
                    U = 126;
                    V = 128 + (part % 3) * 4;
                } else {
                    const double n = fractal(fx, double(row) / t.height, 256, 16, 3, seed + 9);
                    Y = 50 + 70 * n + grain(x, row, seed, 12);
                    U = 104;
                    V = 112;
                }
                t.set(x, row, Y, U, V);
                t.alpha[i] = 255;
            }
        }
        x0 += w;
    }
    return t;
}

// The Front channel uses slot 0 and any other channel uses slot 1. call_once builds each slot
// lazily; concurrent first callers wait until it is built. The reference points into static
// storage that lives until the program ends.
const SceneTextures& texturesFor(Channel channel) {
    static std::array<std::once_flag, 2> once;
    static std::array<SceneTextures, 2> textures;
    const size_t k = channel == Channel::Front ? 0 : 1;
    std::call_once(once[k], [k] {
        // The two channels use different fixed seeds, and each texture adds its own offset, so no
        // two textures share noise.
        const uint32_t seed = k == 0 ? 0x5EEDF00DU : 0xBACC0FFEU;
        SceneTextures& t = textures[k];
        t.road = makeRoad(seed);
        t.grass = makeGrass(seed + 101);
        t.detail = makeDetail(seed + 202);
        t.clouds = makeClouds(seed + 303);
        t.skyline = makeSkyline(seed + 404);
    });
    return textures[k];
}

} // namespace

// firstFrame_ makes time continue across recordings: with 60 s recordings at 30 fps, recording 2
// starts at frame 3600, that is t = 120 s. The int64_t cast keeps the product from overflowing
// int.
CameraScene::CameraScene(Channel channel, int width, int height, int fps, int seconds,
                         int recordingIndex)
    : channel_(channel), width_(width), height_(height), fps_(fps), recordingIndex_(recordingIndex),
      firstFrame_(int64_t(recordingIndex) * seconds * fps), textures_(texturesFor(channel)) {}

// The planes are resized only when the size changes, with 4:2:0 chroma at half size each way. Only
// the rows above barcodeTop(H) are painted here.
void CameraScene::draw(int index, Picture& out) const {
    const int W = width_, H = height_;
    if (out.width != W || out.height != H) {
        out.width = W;
        out.height = H;
        out.y.assign(size_t(W) * H, 0);
        out.u.assign(size_t(W / 2) * (H / 2), 128);
        out.v.assign(out.u.size(), 128);
    }
    const bool front = channel_ == Channel::Front;
    // The recording index fills the high 32 bits and the frame index the low 32. Doubling the
    // value and adding the channel bit gives each (recording, frame, channel) its own seed, so a
    // frame redraws the same every time. The first output is discarded.
    uint64_t random =
        (uint64_t(uint32_t(recordingIndex_)) << 32 | uint32_t(index)) * 2 + (front ? 0 : 1);
    splitMix64(random);

    // Where the car and the camera are.
    const double t = double(firstFrame_ + index) / fps_;
    const uint64_t shake = splitMix64(random);
    // At 1280 × 720 the shake is -2..2 pixels across and -1..1 down; other sizes scale with it.
    const double jitterX = double(int(shake % 5) - 2) * W / 1280.0;
    const double jitterY = double(int((shake >> 8) % 3) - 1) * H / 720.0;
    // The sway sums two sines, with periods of 11 s and 3.7 s and amplitudes of 2.5% and 1% of the
    // width.
    const double pan =
        W * (0.025 * std::sin(2 * kPi * t / 11) + 0.01 * std::sin(2 * kPi * t / 3.7)) + jitterX;
    // Rounded to a whole row. For H = 720 the horizon sits near row 317 and bobs by about ±4 rows
    // plus the shake.
    const double horizon =
        std::round(H * kHorizonRow + H * 0.006 * std::sin(2 * kPi * t * 1.1) + jitterY);
    // The focal length is in pixels; the front camera's is larger, so its field of view is
    // narrower.
    const double focal = W * (front ? 0.62 : 0.5);
    const double cx = W / 2.0 + pan;
    // The car drifts ±0.35 m sideways, and curve bends the road in proportion to z².
    const double lateral = 0.35 * std::sin(2 * kPi * t / 7.3);
    const double curve = 0.0012 * std::sin(2 * kPi * t / 19);
    const double travelled = kSpeed * t;
    const double across = front ? 1.0 : -1.0; // the rear camera sees left and right swapped
    const int top = barcodeTop(H);
    const int skylineTop = int(horizon - H * kSkylineHeightPart);
    // A scroll of 2% of the width per second, in opposite directions for the two cameras.
    const double skyline = W * 0.02 * t * (front ? 1 : -1) + pan; // scroll in picture pixels

    const SceneTextures& tx = textures_;
    const int cw = W / 2;
    for (int y = 0; y < top; ++y) {
        uint8_t* lum = &out.y[size_t(y) * W];
        // Chroma is written on even rows only. cu and cv are null on other rows, and every use of
        // them is guarded by chromaRow.
        const bool chromaRow = (y & 1) == 0 && y / 2 < H / 2;
        uint8_t* cu = chromaRow ? &out.u[size_t(y / 2) * cw] : nullptr;
        uint8_t* cv = chromaRow ? &out.v[size_t(y / 2) * cw] : nullptr;
        if (y < horizon) {
            // Sky, lighter towards the horizon, clouds drifting with the pan.
            const double part = std::clamp(y / std::max(1.0, horizon), 0.0, 1.0);
            const int skyY = int(118 + 72 * part), skyU = int(152 - 14 * part);
            const int cloudRow = std::clamp(int(part * (kCloudHeight - 1)), 0, kCloudHeight - 1);
            const uint8_t* cloud = &tx.clouds.y[size_t(cloudRow) * kCloudWidth];
            const int cloudShift = int(pan * 0.5 + t * 6);
            const int skyRow = y - skylineTop;
            const bool inSkyline = skyRow >= 0;
            // Rows from skylineTop to the horizon are stretched over the 128 texture rows.
            const int texRow =
                inSkyline ? std::min(kSkylineHeight - 1, skyRow * kSkylineHeight /
                                                             std::max(1, int(horizon) - skylineTop))
                          : 0;
            const size_t skylineAt = size_t(texRow) * kSkylineWidth;
            for (int x = 0; x < W; ++x) {
                // The picture's width covers half of the cloud texture. The unsigned cast and the
                // mask wrap negative shifts back into range, and the clouds drift 6 texels per
                // second.
                const int c =
                    cloud[unsigned(x * kCloudWidth / (2 * W) + cloudShift) & (kCloudWidth - 1)];
                int Y = skyY + c, U = skyU - c / 4, V = 112 + c / 8;
                if (inSkyline) {
                    const size_t i =
                        skylineAt + (unsigned(int(x + skyline) * kSkylineWidth / (3 * W)) &
                                     (kSkylineWidth - 1));
                    if (tx.skyline.alpha[i]) {
                        Y = tx.skyline.y[i];
                        U = tx.skyline.u[i];
                        V = tx.skyline.v[i];
                    }
                }
                // Only the top is capped: the sky's luma is at least 118, and skyline texels were
                // already clamped to 16..235.
                lum[x] = uint8_t(std::min(Y, 235));
                if (chromaRow && (x & 1) == 0) {
                    cu[x / 2] = uint8_t(std::clamp(U, 16, 240));
                    cv[x / 2] = uint8_t(std::clamp(V, 16, 240));
                }
            }
            continue;
        }
        // The ground: row y shows the road z metres ahead (or behind).
        const double z = std::min(kFarthest, kCameraHeight * focal / (y - horizon + 0.5));
        const int haze = int(256 * z / (z + kHazeDistance));
        // The rear camera looks back, so it sees road the car has already passed.
        const double along = front ? travelled + z : travelled - z;
        const double vTexel = along * kTexelsPerMetre;
        const double vFloor = std::floor(vTexel);
        // The int64_t cast and the mask wrap negative positions too, for the rear camera early on:
        // -1 & 1023 = 1023.
        const int v0 = int(int64_t(vFloor) & (kGroundLength - 1));
        const int v1 = (v0 + 1) & (kGroundLength - 1);
        // fv is the vertical blend weight in 1/256ths.
        const int fv = int((vTexel - vFloor) * 256);
        const int vDetail = int(int64_t(std::floor(vTexel * kDetailScale)) & (kDetailSize - 1));
        // Texel column at x = 0 and per pixel, 16.16 fixed point.
        const double uStep = across * z / focal * kTexelsPerMetre;
        // The ground's lateral position at pixel 0: the pixel's offset from the optical centre
        // scaled by z / focal, plus the sway and the curve, moved to the texture's origin.
        const double u0 =
            ((0 - cx) * across * z / focal + lateral + curve * z * z + kGroundHalfWidth) *
            kTexelsPerMetre;
        // 16.16 fixed point: u advances by du per pixel and col = u >> 16. The arithmetic shift
        // keeps negative columns negative, so they fall to the grass.
        const int64_t du = int64_t(uStep * 65536);
        int64_t u = int64_t(u0 * 65536);
        // When a texel covers more than one pixel, bilinear blending avoids blocks; farther rows
        // take the nearest texel.
        const bool magnified = std::fabs(uStep) < 1.0;
        const int8_t* detail = &tx.detail[size_t(vDetail) * kDetailSize];
        const size_t r0 = size_t(v0) * kGroundWidth, r1 = size_t(v1) * kGroundWidth;
        for (int x = 0; x < W; ++x, u += du) {
            const int64_t col = u >> 16;
            // The road texture is used only while both blended columns lie inside it; elsewhere
            // the masked grass texture tiles outward.
            const bool road = col >= 0 && col + 1 < kGroundWidth;
            const Texture& g = road ? tx.road : tx.grass;
            const int c0 = int(col & (kGroundWidth - 1));
            int Y;
            if (magnified) {
                // Near the camera: blend the four texels around the point.
                const int c1 = (c0 + 1) & (kGroundWidth - 1);
                // Bits 8..15 of u are the fraction of the column in 1/256ths.
                const int fu = int((u >> 8) & 255);
                const int a = g.y[r0 + c0] * (256 - fu) + g.y[r0 + c1] * fu;
                const int b = g.y[r1 + c0] * (256 - fu) + g.y[r1 + c1] * fu;
                // a and b are at most 255 × 256, and the second blend adds another factor of 256,
                // so >> 16 brings the result back to 0..255.
                Y = (a * (256 - fv) + b * fv) >> 16;
            } else {
                Y = g.y[r0 + c0];
            }
            // u >> 14 is four times the ground column, which matches kDetailScale. The detail
            // fades as the haze grows, so far ground looks smooth.
            Y += detail[(u >> (16 - 2)) & (kDetailSize - 1)] * (256 - haze) / 256;
            // Moves Y toward the haze luma by haze / 256; at haze 128 it is halfway.
            lum[x] = uint8_t(std::clamp(Y + ((kHazeY - Y) * haze >> 8), 16, 235));
            if (chromaRow && (x & 1) == 0) {
                // Chroma takes the nearest texel with no detail, at one sample per two pixels.
                const int U = g.u[r0 + c0], V = g.v[r0 + c0];
                cu[x / 2] = uint8_t(U + ((kHazeU - U) * haze >> 8));
                cv[x / 2] = uint8_t(V + ((kHazeV - V) * haze >> 8));
            }
        }
    }

    // Sensor noise over the picture, not over the barcode.
    for (size_t i = 0, n = size_t(top) * W; i < n; i += 8) {
        uint64_t bits = splitMix64(random);
        for (size_t k = i; k < std::min(n, i + 8); ++k, bits >>= 8) {
            const int noise = (int(bits & 7) + int((bits >> 3) & 7) - 7) * 2 / 3;
            out.y[k] = uint8_t(std::clamp(out.y[k] + noise, 16, 235));
        }
    }
    // The chroma noise is -3..3 per sample, from two 2-bit fields of separate draws for U and V.
    for (size_t i = 0, n = size_t(top / 2) * cw; i < n; i += 8) {
        uint64_t bu = splitMix64(random), bv = splitMix64(random);
        for (size_t k = i; k < std::min(n, i + 8); ++k, bu >>= 8, bv >>= 8) {
            out.u[k] = uint8_t(std::clamp(out.u[k] + int(bu & 3) - int((bu >> 2) & 3), 16, 240));
            out.v[k] = uint8_t(std::clamp(out.v[k] + int(bv & 3) - int((bv >> 2) & 3), 16, 240));
        }
    }
    // The rows from top downward were left unpainted and free of noise; drawBarcode receives the
    // frame index for them.
    drawBarcode(index, out);
}

} // namespace kv::cardgen
