// The application object: installs the player module file out of the
// program's resources, then runs the main window until it ends.
#pragma once

namespace kv {

class CKorvel_PCMgrApp {
public:
    // Always false: the program ends when the main window's dialog ends.
    bool InitInstance();
};

} // namespace kv
