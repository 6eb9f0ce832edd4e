#include "division/pins_file.h"

#include <algorithm>
#include <optional>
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
    // The new pins' lines, two to a pin, under the letters a, b, ...
    std::vector<std::pair<std::string, std::string>> lines;  // 学号, then the pin's two lines
    char letter = kFirstPinLetter;
    for (const Pin& pin : pins) {
        if (pin.studentNumber.empty() || letter > kLastPinLetter) continue;
        lines.push_back({pin.studentNumber, numberKey(letter) + '=' + pin.studentNumber + '\n' +
                                                classKey(letter) + '=' +
                                                text::fromInteger(pin.classNumber)});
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

    // A pin whose 学号 was pinned before is written where that pin's 学号 line stood, so
    // comments and other lines keep their places beside the pins they were written next to.
    // Any other pin goes just before the next such pin in letter order, else just after the
    // last one, else where the first pin line stood (or opens the section). Every old pin
    // key's line goes.
    std::vector<std::optional<std::size_t>> anchor(lines.size());  // places in `kept`
    std::vector<std::string> kept;
    std::set<std::string> numberKeysSeen;
    std::optional<std::size_t> firstPinLine;
    for (std::size_t i = header + 1; i < end; ++i) {
        const platform::ProfileLine parsed = platform::parseProfileLine(lines_[i]);
        if (parsed.kind != platform::ProfileLine::Kind::Key || !isPinKey(parsed.name)) {
            kept.push_back(lines_[i]);
            continue;
        }
        if (!firstPinLine) firstPinLine = kept.size();
        // Only a letter's first 学号 line counts, as the reader takes the first one.
        if (parsed.name.size() != 1 || !numberKeysSeen.insert(parsed.name).second) continue;
        for (std::size_t k = 0; k < lines.size(); ++k)
            if (!anchor[k] && lines[k].first == parsed.value) {
                anchor[k] = kept.size();
                break;
            }
    }
    std::optional<std::size_t> lastAnchor;  // of the last anchored pin in letter order
    for (const auto& a : anchor)
        if (a) lastAnchor = a;
    std::vector<std::size_t> place(lines.size());
    std::optional<std::size_t> next;  // the place of the next anchored pin
    for (std::size_t k = lines.size(); k-- > 0;) {
        if (anchor[k]) next = anchor[k];
        place[k] = next ? *next : lastAnchor ? *lastAnchor : firstPinLine.value_or(0);
    }
    // Inserted from the last place to the first; pins of one place in letter order.
    std::vector<std::size_t> order(lines.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t x, std::size_t y) { return place[x] > place[y]; });
    for (std::size_t from = 0; from < order.size();) {
        std::size_t to = from;
        std::vector<std::string> group;
        while (to < order.size() && place[order[to]] == place[order[from]]) {
            const std::string& two = lines[order[to]].second;
            const std::size_t cut = two.find('\n');
            group.push_back(two.substr(0, cut));
            group.push_back(two.substr(cut + 1));
            ++to;
        }
        kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(place[order[from]]), group.begin(),
                    group.end());
        from = to;
    }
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
