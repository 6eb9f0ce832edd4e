// The pinned-assignment file is whatever a user left at its path: any bytes must parse.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/private_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const qv::platform::PrivateProfile profile(bytes);
    // The keys the division reads, and a section and key taken from the input itself.
    for (char letter = 'a'; letter <= 'v'; ++letter) {
        const char key[2] = {letter, '1'};
        profile.value("zd", std::string_view(key, 1));
        profile.value("ZD", std::string_view(key, 2));
    }
    profile.value(bytes.substr(0, size / 2), bytes.substr(size / 2));
    return 0;
}
