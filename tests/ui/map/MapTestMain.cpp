// Runs the map tests on a 1920 x 1080 offscreen screen with the program's
// deliberate waits shortened to nothing (the clock still counts them) and the
// player module installed where the main window loads it from.
#include "tests/ui/ViewerTestEnvironment.h"

#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const fs::path root = fs::temp_directory_path() / ("kv-map-test-" + std::to_string(getpid()));
    kv::test::ViewerTestOptions options;
    options.clockScale = 0.0;
    options.shareOpenGlContexts = true;
    return kv::test::runViewerTests(argc, argv, root, KV_MODULE_FILE, options);
}
