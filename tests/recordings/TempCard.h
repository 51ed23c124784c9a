// A card folder in the temporary directory, filled with placeholder files of
// chosen sizes, removed again at the end of the test.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace kv::test {

class TempCard {
public:
    TempCard() {
        std::random_device random;
        const auto base = std::filesystem::weakly_canonical(std::filesystem::temp_directory_path());
        root_ = base / ("kv-card-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(root_);
    }
    ~TempCard() {
        std::error_code error;
        std::filesystem::remove_all(root_, error);
    }
    TempCard(const TempCard&) = delete;
    TempCard& operator=(const TempCard&) = delete;

    // The card folder with its trailing "/".
    std::string folder() const { return root_.string() + "/"; }
    // Full path of a file or folder below the card folder.
    std::string path(const std::string& relative) const { return folder() + relative; }

    // Creates `relative` (and its folders) with `size` bytes; returns its path.
    std::string file(const std::string& relative, std::uintmax_t size) const {
        const std::filesystem::path target = root_ / relative;
        std::filesystem::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary | std::ios::trunc).close();
        std::filesystem::resize_file(target, size);
        return target.string();
    }
    std::string mkdir(const std::string& relative) const {
        std::filesystem::create_directories(root_ / relative);
        return (root_ / relative).string();
    }

private:
    std::filesystem::path root_;
};

} // namespace kv::test
