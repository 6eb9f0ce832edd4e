#include "division/pins_file.h"

#include <set>

#include "platform/files.h"
#include "platform/private_profile.h"
#include "tables/table.h"
#include "text/rules.h"
#include "text/texts.h"

namespace qv::division {

namespace {

bool isSection(std::string_view line) {
    return platform::parseProfileLine(line).kind == platform::ProfileLine::Kind::Section;
}

// Whether a line of the pins' section sets one of the pin keys.
bool setsPinKey(std::string_view line) {
    const platform::ProfileLine parsed = platform::parseProfileLine(line);
    return parsed.kind == platform::ProfileLine::Kind::Key && isPinKey(parsed.name);
}

}  // namespace

PinsFile PinsFile::load(const std::filesystem::path& path) {
    PinsFile file;
    std::vector<uint8_t> raw;
    if (!platform::exists(path)) return file;
    if (!platform::readWholeFile(path, raw)) {
        file.readable_ = false;
        return file;
    }
    const std::string text =
        platform::profileTextAsGbk({reinterpret_cast<const char*>(raw.data()), raw.size()});
    if (text.find("\r\n") == std::string::npos && text.find('\n') != std::string::npos)
        file.lineEnd_ = "\n";
    file.lines_.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            file.lines_.push_back(text.substr(start));
            file.endsWithLineEnd_ = false;
            break;
        }
        file.lines_.push_back(text.substr(start, end - start));
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return file;
}

std::vector<Pin> PinsFile::pins() const {
    const platform::PrivateProfile profile(bytes());
    std::vector<Pin> pins;
    std::set<std::string> seen;
    for (LetterPin& pin : letterPins(profile)) {
        if (pin.number.empty() || !seen.insert(pin.number).second) continue;
        pins.push_back({std::move(pin.number), pin.classNumber});
    }
    return pins;
}

void PinsFile::setPins(const std::vector<Pin>& pins) {
    std::vector<std::string> keys;
    char letter = kFirstPinLetter;
    for (const Pin& pin : pins) {
        if (pin.studentNumber.empty() || letter > kLastPinLetter) continue;
        keys.push_back(numberKey(letter) + '=' + pin.studentNumber);
        keys.push_back(classKey(letter) + '=' + text::fromInteger(pin.classNumber));
        ++letter;
    }
    const std::string section(kPinsSection);
    std::size_t header = lines_.size();
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (const auto line = platform::parseProfileLine(lines_[i]);
            line.kind == platform::ProfileLine::Kind::Section &&
            line.name == text::upperAscii(section)) {
            header = i;
            break;
        }
    if (header == lines_.size()) {
        lines_.push_back("[" + section + "]");
        endsWithLineEnd_ = true;
    }
    std::size_t end = header + 1;
    while (end < lines_.size() && !isSection(lines_[end])) ++end;
    std::vector<std::string> kept;
    for (std::size_t i = header + 1; i < end; ++i)
        if (!setsPinKey(lines_[i])) kept.push_back(lines_[i]);
    kept.insert(kept.begin(), keys.begin(), keys.end());
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header + 1),
                 lines_.begin() + static_cast<std::ptrdiff_t>(end));
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(header + 1), kept.begin(),
                  kept.end());
}

std::string PinsFile::bytes() const {
    std::string out;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        out += lines_[i];
        if (i + 1 < lines_.size() || endsWithLineEnd_) out += lineEnd_;
    }
    return out;
}

bool PinsFile::save(const std::filesystem::path& path) const {
    const std::string out = bytes();
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    return platform::replaceFileAtomically(
        path, {reinterpret_cast<const uint8_t*>(out.data()), out.size()});
}

std::unordered_map<std::string, std::string> namesByNumber(const std::filesystem::path& table) {
    std::unordered_map<std::string, std::string> names;
    const auto t = tables::Table::open(table);
    if (!t) return names;
    const int number = t->fieldPosition(texts::fields::studentNumber);
    const int name = t->fieldPosition(texts::fields::name);
    for (t->goFirst(); !t->pastLast(); t->goNext())
        names.try_emplace(t->readText(number), t->readText(name));
    return names;
}

}  // namespace qv::division
