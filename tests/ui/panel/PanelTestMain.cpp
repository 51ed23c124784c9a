// Runs the settings panel tests in the window tests' environment.
#include "tests/ui/ViewerTestEnvironment.h"

int main(int argc, char** argv) {
    return kv::test::runViewerTests(argc, argv, KV_MODULE_FILE);
}
