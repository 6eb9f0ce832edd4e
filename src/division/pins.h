// The pinned-assignment file's rule, written once: section "zd"; the pin of letter L is the
// key L, a 学号, and the key L followed by the digit 1, that student's class, for the letters
// a to v in this order (w to z are never read). A missing key reads as empty text, so it pins
// the empty 学号; a class that is not a number reads as 0.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

inline constexpr std::string_view kPinsSection = "zd";
inline constexpr char kFirstPinLetter = 'a';
inline constexpr char kLastPinLetter = 'v';
inline constexpr int kMaxPins = kLastPinLetter - kFirstPinLetter + 1;  // 22

inline std::string numberKey(char letter) {
    return std::string(1, letter);
}
inline std::string classKey(char letter) {
    return std::string(1, letter) + '1';
}

// Whether a key name, in either case, is one of the pins' keys (a .. v, a1 .. v1).
inline bool isPinKey(std::string_view key) {
    if (key.empty() || key.size() > 2 || (key.size() == 2 && key[1] != '1')) return false;
    const char letter =
        key[0] >= 'A' && key[0] <= 'Z' ? static_cast<char>(key[0] - 'A' + 'a') : key[0];
    return letter >= kFirstPinLetter && letter <= kLastPinLetter;
}

struct LetterPin {
    char letter;
    std::string number;  // 学号, GBK
    int32_t classNumber;
};

// Every letter's pin in letter order, as the file gives it.
inline std::vector<LetterPin> letterPins(const platform::PrivateProfile& profile) {
    std::vector<LetterPin> pins;
    pins.reserve(kMaxPins);
    for (char letter = kFirstPinLetter; letter <= kLastPinLetter; ++letter)
        pins.push_back({letter, profile.value(kPinsSection, numberKey(letter)),
                        text::toInteger(profile.value(kPinsSection, classKey(letter)))});
    return pins;
}

// The file read once: 学号 -> class. A 学号 named under two letters keeps the earlier one.
class Pins {
  public:
    explicit Pins(const std::filesystem::path& file) {
        for (LetterPin& pin : letterPins(platform::PrivateProfile::load(file, &failure_)))
            classOf_.try_emplace(std::move(pin.number), pin.classNumber);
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
