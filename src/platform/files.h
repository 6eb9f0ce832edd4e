// The few operating-system calls the core needs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::platform {

// The folder of the running executable.
std::filesystem::path programDirectory();

// True when a file or a folder of exactly that name exists.
bool exists(const std::filesystem::path& path);

// Creates or truncates the file and writes the bytes; false when any step fails. A hidden
// file (Windows) is replaced as by replaceFileAtomically and stays hidden.
bool writeWholeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// Replaces the attributes by "hidden" alone (Windows); nothing to do elsewhere.
bool setHiddenOnly(const std::filesystem::path& path);

// Writes the bytes to a temporary file beside `path`, flushes it to disk and puts it in
// place in one step, so a crash leaves either the old file or the new one. The replaced
// file keeps its attributes (hidden) on Windows.
bool replaceFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// The whole file, or false when it cannot be read (a folder, missing, unreadable).
bool readWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out);

// File names and paths as GBK text for the controls, and back.
std::string pathToText(const std::filesystem::path& path);
std::filesystem::path textToPath(std::string_view gbk);

}  // namespace qv::platform
