// Runs the map tests on a 1920 x 1080 offscreen screen with the program's
// deliberate waits shortened to nothing (the clock still counts them) and the
// player module installed where the main window loads it from.
#include "tests/ui/ViewerTestEnvironment.h"

int main(int argc, char** argv) {
    kv::test::ViewerTestOptions options;
    options.clockScale = 0.0;
    options.shareOpenGlContexts = true;
    return kv::test::runViewerTests(argc, argv, KV_MODULE_FILE, options);
}
