/*
 * Makes one scratch folder per process on the first call to scratchFolder and removes it, with its
 * contents, when static objects are destroyed at normal exit.
 */
#include "fuzz/FuzzSupport.h"

#include <filesystem>

namespace kvfuzz {

namespace {

struct Scratch {
    std::filesystem::path root;
    std::string text;
    Scratch() {
        const std::filesystem::path memory = "/dev/shm";
        std::error_code error;
        const std::filesystem::path base =
            std::filesystem::is_directory(memory, error) && ::access(memory.c_str(), W_OK) == 0
                ? memory
                : std::filesystem::temp_directory_path();
        root = base / ("kvfuzz-" + std::to_string(::getpid()));
        // Clears a folder left by an earlier process with the same id before creating it anew.
        std::filesystem::remove_all(root, error);
        std::filesystem::create_directories(root);
        text = root.string();
    }
    ~Scratch() {
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }
};

} // namespace

const std::string& scratchFolder() {
    static const Scratch scratch;
    return scratch.text;
}

} // namespace kvfuzz
