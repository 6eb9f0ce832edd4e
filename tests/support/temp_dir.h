// A fresh folder under the system's temporary folder, removed with everything in it.
#pragma once

#include <atomic>
#include <concepts>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>

namespace qv::testing {

class TempDir {
  public:
    // The folder is made by this object alone: a name some other test (or an earlier run)
    // holds already is passed over, so parallel tests never share a folder by chance.
    TempDir() {
        static std::atomic<int> counter{0};
        std::random_device rd;
        const auto base = std::filesystem::temp_directory_path();
        std::filesystem::create_directories(base);
        do {
            path_ =
                base / ("quorvel-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
        } while (!std::filesystem::create_directory(path_));
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // A name in the folder, given as UTF-8 (a narrow path would be read in the system's code
    // page on Windows).
    std::filesystem::path operator/(std::string_view utf8Name) const {
        return path_ / std::u8string(utf8Name.begin(), utf8Name.end());
    }
    std::filesystem::path operator/(std::u8string_view name) const { return path_ / name; }
    template <class Path>
    requires std::same_as<Path, std::filesystem::path> std::filesystem::path operator/(
        const Path& name) const {
        return path_ / name;
    }

  private:
    std::filesystem::path path_;
};

}  // namespace qv::testing
