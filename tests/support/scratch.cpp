/*
 * Gives the tests paths in one folder that is made on first use, kept in a static string for later
 * calls and removed at exit.
 */
#include "scratch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace {

std::string folder;

void remove_folder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace

std::string scratch_path(const std::string& name) {
    if (folder.empty()) {
        std::string pattern = testing::TempDir() + "zadania_tests_XXXXXX";
        std::vector<char> path(pattern.begin(), pattern.end());
        // mkdtemp replaces the X's in place, so it needs a writable buffer with its own
        // terminating null.
        path.push_back('\0');
        if (mkdtemp(path.data()) == nullptr) {
            throw std::runtime_error("cannot make a folder under " + testing::TempDir() + ": " +
                                     std::strerror(errno));
        }
        folder = path.data();
        std::atexit(remove_folder);
    }
    return folder + "/" + name;
}

void write_file(const std::string& path, const std::string& contents) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << contents;
    // Closing flushes the buffer, so a write that fails only then is still caught by the check
    // below.
    file.close();
    if (!file) {
        throw std::runtime_error("cannot write " + path);
    }
}
