// The pinned-assignment file, read once: 学号 -> class. Letters a to v are taken in order, so
// a 学号 named under two letters keeps the earlier one. A missing key reads as empty text and
// so pins the empty 学号, as the file rules have it.
#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>

#include "platform/private_profile.h"
#include "text/rules.h"

namespace qv::division {

class Pins {
  public:
    explicit Pins(const std::filesystem::path& file) {
        const platform::PrivateProfile profile = platform::PrivateProfile::load(file);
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

  private:
    std::unordered_map<std::string, int32_t> classOf_;
};

}  // namespace qv::division
