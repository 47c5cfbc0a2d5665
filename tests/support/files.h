#pragma once
// Whole-file reads and writes of bytes, for setting up and checking files.

#include <string>

namespace wb::test {

// "" when the file cannot be read.
std::string readFile(const std::string& path);
// Replaces the file, making its folder when missing.
void writeFile(const std::string& path, const std::string& bytes);

}  // namespace wb::test
