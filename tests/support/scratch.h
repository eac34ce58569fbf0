// Files the tests write, in a folder of this test program's own: two suites
// run at once (or by two users, or a package build beside a checkout's)
// never share a file by its name.
#pragma once

#include <string>

// A path in the folder, made the first time (mkdtemp under GoogleTest's
// temporary folder) and removed with all it holds when the program ends.
std::string scratch_path(const std::string& name);

// Writes the file whole; throws when it cannot.
void write_file(const std::string& path, const std::string& contents);
