// The pinned-assignment file, read once: 学号 -> class. Letters a to v are taken in order, so
// a 学号 named under two letters keeps the earlier one. A missing key reads as empty text and
// so pins the empty 学号, as the file rules have it.
#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>

#include "platform/files.h"
#include "platform/private_profile.h"
#include "text/rules.h"
#include "text/texts.h"

namespace qv::division {

// A pins file that exists but cannot be read is no empty one: its pins are a promise to
// families, so the division and the balancing refuse to go on without them. In GBK: "the pins
// file X exists but cannot be read: why"; empty when the file was read or does not exist.
inline std::string pinsUnreadable(const std::filesystem::path& file,
                                  platform::ReadFailure failure) {
    std::string_view why;
    switch (failure) {
        case platform::ReadFailure::None:
        case platform::ReadFailure::Missing:
            return {};
        case platform::ReadFailure::Folder:
            why = texts::division::pinsIsFolder;
            break;
        case platform::ReadFailure::NoPermission:
            why = texts::division::pinsNoPermission;
            break;
        case platform::ReadFailure::Other:
            why = texts::division::pinsReadFailed;
            break;
    }
    return std::string(texts::division::pinsBeforeFile) + platform::pathToText(file) +
           std::string(texts::division::pinsUnreadable) + std::string(why);
}

class Pins {
  public:
    explicit Pins(const std::filesystem::path& file) {
        const platform::PrivateProfile profile = platform::PrivateProfile::load(file, &failure_);
        for (char letter = 'a'; letter <= 'v'; ++letter) {
            const std::string key(1, letter);
            classOf_.try_emplace(profile.value("zd", key),
                                 text::toInteger(profile.value("zd", key + "1")));
        }
    }

    const int32_t* find(const std::string& studentNumber) const {
        const auto it = classOf_.find(studentNumber);
        return it == classOf_.end() ? nullptr : &it->second;
    }

    // How reading the file went: None, or Missing for a file that is not there.
    platform::ReadFailure failure() const { return failure_; }

  private:
    platform::ReadFailure failure_ = platform::ReadFailure::None;
    std::unordered_map<std::string, int32_t> classOf_;
};

}  // namespace qv::division
