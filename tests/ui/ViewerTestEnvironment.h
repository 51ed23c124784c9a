// The set-up shared by the window test programs: a 1920 x 1080 offscreen
// screen (or the display named by QT_QPA_PLATFORM=xcb), data and configuration
// folders of their own, the program's resources, a scaled clock for deliberate
// waits, and the player module installed where the main window loads it from.
#pragma once

#include <filesystem>

namespace kv::test {

struct ViewerTestOptions {
    // Scale of the program's deliberate waits (0 skips them, the clock still counts).
    double clockScale = 0.01;
    // Qt WebEngine needs shared OpenGL contexts, set before the application is made.
    bool shareOpenGlContexts = false;
};

// Runs every GoogleTest test of the program in that environment, kept below
// `root` (made anew, removed afterwards), and returns the tests' result.
int runViewerTests(int argc, char** argv, const std::filesystem::path& root, const char* moduleFile,
                   ViewerTestOptions options = {});

} // namespace kv::test
