#include "ui/session.h"

#include <string>

namespace qv {

std::filesystem::path defaultPinsPath() {
#ifdef _WIN32
    return std::filesystem::path("d:\\se\\h.ini");
#else
    // The drive-letter convention of POSIX shells on Windows.
    return std::filesystem::path("/d/se/h.ini");
#endif
}

bool Session::run(const std::function<void()>& command) {
    if (busy_) return false;
    busy_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{busy_};
    command();
    return true;
}

void updateClassViewLabel(const TextControl& viewClassBox, TextControl& label) {
    // 查看( ... )班信息
    std::string text = "\xB2\xE9\xBF\xB4(";
    text += viewClassBox.text();
    text += ")\xB0\xE0\xD0\xC5\xCF\xA2";
    label.setText(text);
}

}  // namespace qv
