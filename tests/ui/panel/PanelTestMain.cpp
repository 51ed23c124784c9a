// Runs the settings panel tests in the window tests' environment.
#include "tests/ui/ViewerTestEnvironment.h"
#include "tests/ui/panel/PanelTestSupport.h"

int main(int argc, char** argv) {
    const std::filesystem::path scratchRoot = kv::test::scratch("env").parent_path();
    const int result = kv::test::runViewerTests(argc, argv, scratchRoot / "env", KV_MODULE_FILE);
    std::filesystem::remove_all(scratchRoot);
    return result;
}
