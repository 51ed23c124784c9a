// Test pictures: the front channel is a blue sky over a grey road with moving
// lane marks; the rear channel is an orange checkerboard with a moving yellow
// box. Both carry their frame number as a barcode along the bottom.
#include "tools/cardgen/Internal.h"

#include <algorithm>
#include <cstring>

namespace kv::cardgen {

namespace {

// Paints [x0,x1)×[y0,y1) after clamping to the picture. Luma is filled exactly; chroma is filled
// at half resolution with the range widened outwards, so x 3–7 covers chroma columns 1–3 (3/2 = 1,
// (7+1)/2 = 4). A rectangle that is empty after clamping paints nothing.
void fillRect(Picture& p, int x0, int y0, int x1, int y1, uint8_t Y, uint8_t U, uint8_t V) {
    x0 = std::clamp(x0, 0, p.width);
    x1 = std::clamp(x1, 0, p.width);
    y0 = std::clamp(y0, 0, p.height);
    y1 = std::clamp(y1, 0, p.height);
    if (x1 <= x0 || y1 <= y0) {
        return;
    }
    for (int y = y0; y < y1; ++y) {
        std::memset(&p.y[size_t(y) * p.width + x0], Y, size_t(x1 - x0));
    }
    const int cw = p.width / 2;
    for (int y = y0 / 2; y < (y1 + 1) / 2; ++y) {
        std::memset(&p.u[size_t(y) * cw + x0 / 2], U, size_t((x1 + 1) / 2 - x0 / 2));
        std::memset(&p.v[size_t(y) * cw + x0 / 2], V, size_t((x1 + 1) / 2 - x0 / 2));
    }
}

} // namespace

// The strip is the bottom sixteenth, so a height of 480 gives 480 − 30 = 450.
int barcodeTop(int height) {
    return height - height / 16;
}

// The width is split into kBarcodeBits cells by integer division, with bit b of index painted
// white (235) or black (16) on neutral chroma. Bits of index above kBarcodeBits are not drawn.
void drawBarcode(int index, Picture& out) {
    // Least significant bit on the left.
    const int w = out.width, h = out.height, top = barcodeTop(h);
    for (int b = 0; b < kBarcodeBits; ++b) {
        const bool one = (index >> b) & 1;
        fillRect(out, b * w / kBarcodeBits, top, (b + 1) * w / kBarcodeBits, h, one ? 235 : 16, 128,
                 128);
    }
}

// Allocates 4:2:0 planes (chroma width/2 × height/2), paints the channel's background above
// barcodeTop and a black strip below it for the barcode.
Picture makeBackground(Channel channel, int width, int height) {
    Picture p;
    p.width = width;
    p.height = height;
    p.y.resize(size_t(width) * height);
    p.u.resize(size_t(width / 2) * (height / 2));
    p.v.resize(p.u.size());
    const int top = barcodeTop(height);
    if (channel == Channel::Front) {
        // Sky: a vertical gradient of blue.
        const int horizon = height * 9 / 20;
        // Painting two rows at a time gives each chroma row a single shade. Luma rises from 90 at
        // the top towards 150 at the horizon.
        for (int y = 0; y < horizon; y += 2) {
            fillRect(p, 0, y, width, y + 2, uint8_t(90 + 60 * y / horizon), 170, 105);
        }
        // Road: dark grey, with a green verge on both sides.
        fillRect(p, 0, horizon, width, top, 70, 128, 128);
        fillRect(p, 0, horizon, width / 8, top, 100, 90, 90);
        fillRect(p, width - width / 8, horizon, width, top, 100, 90, 90);
    } else {
        // Orange and dark red checkerboard.
        const int cell = std::max(8, width / 16);
        for (int y = 0; y < top; y += cell) {
            for (int x = 0; x < width; x += cell) {
                const bool light = ((x / cell) + (y / cell)) % 2 == 0;
                if (light) {
                    fillRect(p, x, y, x + cell, std::min(y + cell, top), 150, 60, 200);
                } else {
                    fillRect(p, x, y, x + cell, std::min(y + cell, top), 60, 110, 170);
                }
            }
        }
    }
    fillRect(p, 0, top, width, height, 16, 128, 128);
    return p;
}

void drawFrame(const Picture& background, Channel channel, int index, Picture& out) {
    // Each frame starts from a copy of the background, and the shapes move according to index
    // alone.
    out = background;
    const int w = out.width, h = out.height;
    const int top = barcodeTop(h);
    if (channel == Channel::Front) {
        // Lane marks moving down the road, a white car crossing left to right.
        const int horizon = h * 9 / 20;
        const int dash = std::max(8, h / 12);
        // The marks repeat every 2·dash. At a height of 480, dash is 40 and the step is 8, so the
        // pattern repeats every 10 frames.
        const int shift = (index * std::max(2, h / 60)) % (2 * dash);
        for (int y = horizon - 2 * dash + shift; y < top; y += 2 * dash) {
            fillRect(out, w / 2 - w / 80, std::max(y, horizon), w / 2 + w / 80,
                     std::min(y + dash, top), 220, 128, 128);
        }
        const int box = w / 10;
        // The car's x wraps within w − box, so it never runs past the right edge.
        const int x = (index * std::max(2, w / 160)) % (w - box);
        fillRect(out, x, horizon - box, x + box, horizon, 235, 128, 128);
    } else {
        // A yellow box travelling right to left.
        const int box = w / 8;
        const int x = w - box - (index * std::max(2, w / 160)) % (w - box);
        fillRect(out, x, h / 3, x + box, h / 3 + box, 210, 20, 150);
    }
    drawBarcode(index, out);
}

namespace {

// Samples only the middle half of each cell, in both directions, to avoid edges blurred by
// compression. A cell whose mean luma is above 128 reads as 1, and a cell with no samples reads as
// 0.
template <typename Luma> int readBarcode(int width, int height, Luma luma) {
    const int top = barcodeTop(height);
    const int y0 = top + (height - top) / 4;
    const int y1 = height - (height - top) / 4;
    int value = 0;
    for (int b = 0; b < kBarcodeBits; ++b) {
        const int cx0 = b * width / kBarcodeBits, cx1 = (b + 1) * width / kBarcodeBits;
        const int x0 = cx0 + (cx1 - cx0) / 4, x1 = cx1 - (cx1 - cx0) / 4;
        long sum = 0, count = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                sum += luma(x, y);
                ++count;
            }
        }
        if (count && sum / count > 128) {
            value |= 1 << b;
        }
    }
    return value;
}

} // namespace

int readFrameNumber(const uint8_t* luma, int lumaStride, int width, int height) {
    return readBarcode(width, height,
                       [&](int x, int y) { return int(luma[size_t(y) * lumaStride + x]); });
}

// For BGRx input, luma is approximated by the plain mean of B, G and R, with 4 bytes per pixel and
// the fourth byte ignored.
int readFrameNumberBgrx(const uint8_t* bgrx, int stride, int width, int height) {
    return readBarcode(width, height, [&](int x, int y) {
        const uint8_t* p = bgrx + size_t(y) * stride + size_t(x) * 4;
        return (int(p[0]) + p[1] + p[2]) / 3;
    });
}

} // namespace kv::cardgen
