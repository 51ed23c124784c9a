// What the benchmarks of the player module share: making a card apart from the
// measured process, loading a pair the way the viewer does, reading the frame
// number a picture shows, and waiting on the UI thread while the engine's
// messages are delivered.
#pragma once

#include "engine/EngineFlags.h"
#include "engine/MVOXAdap.h"
#include "engine/ModuleInterface.h"
#include "tools/cardgen/CardGenerator.h"

#include <QCoreApplication>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

// Writes the card in a child process and returns its recordings' paths (the
// other fields stay empty). The encoders' memory would otherwise stay in this
// process's heap and in its resident-memory figures, which are meant to be the
// player's; a viewer never encodes. Call it before threads are started.
inline std::vector<kv::cardgen::Recording>
generateCardApart(const kv::cardgen::CardOptions& options) {
    int paths[2];
    if (pipe(paths) != 0) {
        throw std::runtime_error("cannot make a pipe for the card generator");
    }
    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("cannot start the card generator");
    }
    if (child == 0) {
        close(paths[0]);
        int status = 0;
        try {
            std::string list;
            for (const auto& r : kv::cardgen::generateCard(options).recordings) {
                list += r.front.string() + '\n' + r.rear.string() + '\n';
            }
            for (size_t done = 0; done < list.size();) {
                const ssize_t n = write(paths[1], list.data() + done, list.size() - done);
                if (n <= 0) {
                    status = 1;
                    break;
                }
                done += size_t(n);
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "card generator: %s\n", e.what());
            status = 1;
        }
        _exit(status);
    }
    close(paths[1]);
    std::string list;
    char chunk[4096];
    for (ssize_t n; (n = read(paths[0], chunk, sizeof chunk)) > 0;) {
        list.append(chunk, size_t(n));
    }
    close(paths[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("the card generator failed");
    }
    std::vector<kv::cardgen::Recording> recordings;
    for (size_t at = 0; at < list.size();) {
        const size_t frontEnd = list.find('\n', at);
        const size_t rearEnd = list.find('\n', frontEnd + 1);
        if (frontEnd == std::string::npos || rearEnd == std::string::npos) {
            break;
        }
        kv::cardgen::Recording r;
        r.front = list.substr(at, frontEnd - at);
        r.rear = list.substr(frontEnd + 1, rearEnd - frontEnd - 1);
        recordings.push_back(std::move(r));
        at = rearEnd + 1;
    }
    return recordings;
}

// Starts a pair of recordings with both channels, as the playback controller
// does; false when the engine refuses it.
inline bool loadPair(kv::MVOXAdap& engine, const char* front, const char* rear) {
    kv::setRearPresent(true);
    engine.setState(engine.stateForwarding());
    return engine.current()->SetNextNPlay(front, rear) == 0;
}

// Longer than the module takes to copy a picture into the front and rear buffers.
inline constexpr std::chrono::milliseconds kSettledAfter{2};

// The frame number of the picture in a 640 x 480 BGRX buffer, or -1 when it
// holds none (no buffer yet, or cleared to black).
inline int shownFrame(const void* buffer) {
    if (!buffer) {
        return -1;
    }
    const auto* p = static_cast<const uint8_t*>(buffer);
    const size_t stride = size_t(kv::kFrameWidth) * 4;
    long sum = 0;
    for (int y = 0; y < kv::kFrameHeight * 3 / 4; y += 16) {
        for (int x = 0; x < kv::kFrameWidth; x += 16) {
            sum += p[size_t(y) * stride + size_t(x) * 4 + 1];
        }
    }
    if (sum < 20L * (kv::kFrameHeight * 3 / 4 / 16) * (kv::kFrameWidth / 16)) {
        return -1;
    }
    return kv::cardgen::readFrameNumberBgrx(p, int(stride), kv::kFrameWidth, kv::kFrameHeight);
}

// Whether the rear buffer shows another picture than the front. Without a
// window the module copies each picture into the buffers on its own thread,
// row by row from the top, each front row before the same rear row, and they
// are read here without its lock: for a moment during a copy the bottom rows,
// which carry the frame number, are new in the front and still old in the
// rear, and reading the front once more does not tell. A pair counts only when
// both read the same again after a pause far longer than a copy takes.
inline bool rearShowsAnother(const void* front, const void* rear) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int f = shownFrame(front);
        const int r = shownFrame(rear);
        std::this_thread::sleep_for(kSettledAfter);
        if (shownFrame(front) == f && shownFrame(rear) == r) {
            return f >= 0 && r != f;
        }
    }
    return false;
}

// Processes Qt events, checking `condition` about every half millisecond; the
// seconds it took to hold, or NaN after the time-out.
inline double timeUntil(const std::function<bool()>& condition,
                        std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    using namespace std::chrono;
    const auto start = steady_clock::now();
    while (!condition()) {
        if (steady_clock::now() - start > timeout) {
            return NAN;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        std::this_thread::sleep_for(microseconds(500));
    }
    return duration<double>(steady_clock::now() - start).count();
}

// True when `condition` came to hold within the time-out.
inline bool pollUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    return !std::isnan(timeUntil(condition, timeout));
}

// Processes Qt events for a while, waking every 10 ms as an idle event loop would.
inline void idle(std::chrono::milliseconds duration) {
    using namespace std::chrono;
    const auto end = steady_clock::now() + duration;
    while (steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(milliseconds(10));
    }
}
