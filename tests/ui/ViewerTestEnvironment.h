// The set-up shared by the window test programs: a 1920 x 1080 offscreen
// screen (or the display named by QT_QPA_PLATFORM=xcb), data and configuration
// folders of their own, the program's resources, a scaled clock for deliberate
// waits, and the player module installed where the main window loads it from.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace kv::test {

struct ViewerTestOptions {
    // Scale of the program's deliberate waits (0 skips them, the clock still counts).
    double clockScale = 0.01;
    // Qt WebEngine needs shared OpenGL contexts, set before the application is made.
    bool shareOpenGlContexts = false;
};

// An empty folder `name` of this test process, below scratchRoot().
std::filesystem::path scratch(const std::string& name);
// The folder that holds this process's scratch folders.
std::filesystem::path scratchRoot();

// Runs the event loop until `condition` holds; false when it has not within
// `milliseconds`.
bool waitFor(const std::function<bool()>& condition, int milliseconds = 30000);

// Runs every GoogleTest test of the program in that environment, kept in a
// scratch folder, and returns the tests' result. Every scratch folder is
// removed afterwards.
int runViewerTests(int argc, char** argv, const char* moduleFile, ViewerTestOptions options = {});

} // namespace kv::test
