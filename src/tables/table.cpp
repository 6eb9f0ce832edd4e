/*
 * Validates a table image once, then reads and edits records directly inside that same byte
 * buffer. open() and fromBytes() both lead to parse(), which fills in the field list, record
 * length, data start and count; the accessors rely on these and do not check offsets again. Reads
 * and writes combine field() for the column with record(pos_) for the row, and a null from either
 * becomes an empty, zero or false result. Appending and clearing also update the counters in the
 * header bytes, so save() can write the buffer out as it stands.
 */
#include "tables/table.h"

#include <cstring>
#include <limits>

#include "platform/files.h"
#include "text/rules.h"

namespace qv::tables {

namespace {

// Little-endian whatever the host's byte order: 2C 01 00 00 gives 300. Each byte is widened to
// unsigned before its shift, so a top byte of 0x80 or more does not shift into a sign bit.
uint32_t get32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Far above anything the program writes; keeps a damaged header from asking for huge tables.
constexpr uint32_t kMaxFields = 1024;
constexpr uint32_t kMaxRecordLength = 1 << 20;

}  // namespace

// The path is attached only after a successful parse, so a table made directly by fromBytes() has
// an empty one. A failed read is told apart afterwards by asking whether the file exists.
std::unique_ptr<Table> Table::open(const std::filesystem::path& path, OpenError* why) {
    OpenError ignored;
    OpenError& error = why ? *why : ignored;
    std::vector<uint8_t> bytes;
    if (!platform::readWholeFile(path, bytes)) {
        error = platform::exists(path) ? OpenError::Unreadable : OpenError::Missing;
        return nullptr;
    }
    auto table = fromBytes(std::move(bytes));
    error = table ? OpenError::None : OpenError::Damaged;
    if (table) table->path_ = path;
    return table;
}

std::unique_ptr<Table> Table::fromBytes(std::vector<uint8_t> bytes) {
    // The constructor is private, which rules out std::make_unique here.
    std::unique_ptr<Table> table(new Table());
    table->bytes_ = std::move(bytes);
    if (!table->parse()) return nullptr;
    return table;
}

bool Table::parse() {
    const std::size_t size = bytes_.size();
    if (size < kHeaderSize) return false;
    const uint8_t* b = bytes_.data();
    if (std::memcmp(b, kMagic, 4) != 0 || get32(b + 4) != kVersion) return false;
    const uint32_t count = get32(b + 16);
    recordLength_ = get32(b + 24);
    const uint32_t nFields = get32(b + 112);
    if (nFields == 0 || nFields > kMaxFields) return false;
    // Each record starts with its four-byte number, hence the minimum. It also keeps the division
    // below away from zero and the first four entries of `used` in range.
    if (recordLength_ < 4 || recordLength_ > kMaxRecordLength) return false;
    dataStart_ = kHeaderSize + std::size_t{kDescriptorSize} * nFields;
    // Must come before the subtractions below, which are unsigned and would wrap if the
    // descriptors ran past the end of the file.
    if (dataStart_ > size) return false;
    // The record area must hold exactly `count` records.
    if (count > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) return false;
    if ((size - dataStart_) % recordLength_ != 0 || (size - dataStart_) / recordLength_ != count)
        return false;
    // One flag per record byte. With a record length of 12, an integer at offset 4 claims bytes 4
    // to 7 and a text of width 4 at offset 8 claims 8 to 11; a second field touching any of them
    // fails the parse. Bytes that no field claims are accepted.
    std::vector<bool> used(recordLength_, false);
    for (int i = 0; i < 4; ++i) used[i] = true;  // the record number
    for (uint32_t i = 0; i < nFields; ++i) {
        const uint8_t* d = b + kHeaderSize + std::size_t{kDescriptorSize} * i;
        // The name must end inside its own slot; without this check the length taken below would
        // have no end to measure to.
        const void* nul = std::memchr(d, 0, kFieldNameBytes);
        if (!nul) return false;
        FieldInfo f;
        f.name.assign(reinterpret_cast<const char*>(d), static_cast<const uint8_t*>(nul) - d);
        const uint32_t type = get32(d + 20);
        f.offset = get32(d + 24);
        f.width = get32(d + 28);
        if (type == static_cast<uint32_t>(FieldType::Text)) {
            f.type = FieldType::Text;
            if (f.width == 0 || f.width > recordLength_) return false;
        } else if (type == static_cast<uint32_t>(FieldType::Integer)) {
            f.type = FieldType::Integer;
            // An integer descriptor stores width 0; its real size of four bytes is supplied by
            // `span` below.
            if (f.width != 0) return false;
        } else {
            return false;
        }
        const uint32_t span = f.type == FieldType::Text ? f.width : 4;
        // Compared by subtraction because offset + span could wrap: 0xFFFFFFFE + 4 would come out
        // as 2 and pass.
        if (f.offset > recordLength_ || span > recordLength_ - f.offset) return false;
        for (uint32_t k = f.offset; k < f.offset + span; ++k) {
            if (used[k]) return false;  // fields overlap each other or the record number
            used[k] = true;
        }
        fields_.push_back(std::move(f));
    }
    count_ = static_cast<int32_t>(count);
    pos_ = 0;
    return true;
}

bool Table::save(platform::WriteError* why) {
    if (why) *why = platform::WriteError::None;
    if (!changed_) return true;
    if (!platform::replaceFileAtomically(path_, bytes_, why)) return false;
    // Cleared only after the write succeeded, so a failed save leaves the table marked as changed
    // and can be tried again.
    changed_ = false;
    return true;
}

std::string Table::fieldName(int position) const {
    const FieldInfo* f = field(position);
    return f ? f->name : std::string();
}

// Names are not checked for duplicates when parsing; the first match wins. The 0 for an unknown
// name is a position field() rejects, so the by-name overloads fail the same way as a bad
// position.
int Table::fieldPosition(std::string_view name) const {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name == name) return static_cast<int>(i) + 1;
    return 0;
}

// An invalid position also gives Text, so the result alone does not prove that the field exists.
FieldType Table::fieldType(int position) const {
    const FieldInfo* f = field(position);
    return f ? f->type : FieldType::Text;
}

int32_t Table::nextRecordNumber() const {
    return static_cast<int32_t>(get32(bytes_.data() + 20));
}

// Cutting the buffer at dataStart_ keeps the header and descriptors. A table that is already empty
// is not marked as changed.
bool Table::removeAllRecords() {
    if (count_ != 0) {
        bytes_.resize(dataStart_);
        count_ = 0;
        put32(bytes_.data() + 16, 0);
        changed_ = true;
    }
    pos_ = 0;
    return true;
}

// With 2 records and a next number of 7, the new record gets index 2 and number 7, and the header
// then holds count 3 and next number 8. The resize may move the buffer, so data() is fetched again
// after it, and earlier record pointers and text views become invalid.
void Table::appendBlankRecord() {
    const uint32_t number = get32(bytes_.data() + 20);
    bytes_.resize(bytes_.size() + recordLength_, 0);
    put32(bytes_.data() + bytes_.size() - recordLength_, number);
    put32(bytes_.data() + 20, number + 1);
    ++count_;
    put32(bytes_.data() + 16, static_cast<uint32_t>(count_));
    pos_ = count_ - 1;
    changed_ = true;
}

void Table::reserveRecords(int32_t count) {
    if (count <= 0) return;
    bytes_.reserve(dataStart_ + std::size_t{recordLength_} * count);
    platform::adviseLargePages(bytes_.data(), bytes_.capacity());
}

// The number stored in the record, not its index: after a clear, indexes restart at 0 while
// numbers carry on.
int32_t Table::recordNumber() const {
    const uint8_t* r = record(pos_);
    return r ? static_cast<int32_t>(get32(r)) : 0;
}

uint8_t* Table::record(int32_t index) {
    if (index < 0 || index >= count_) return nullptr;
    // Widened to size_t before multiplying: 5000 records of 1 MiB already exceed what 32 bits can
    // hold.
    return bytes_.data() + dataStart_ + std::size_t{recordLength_} * index;
}

const uint8_t* Table::record(int32_t index) const {
    if (index < 0 || index >= count_) return nullptr;
    return bytes_.data() + dataStart_ + std::size_t{recordLength_} * index;
}

const Table::FieldInfo* Table::field(int position) const {
    if (position < 1 || position > fieldCount()) return nullptr;
    return &fields_[position - 1];
}

std::string Table::readText(int position) const {
    const FieldInfo* f = field(position);
    const uint8_t* r = record(pos_);
    if (!f || !r) return {};
    if (f->type == FieldType::Integer)
        return text::fromInteger(static_cast<int32_t>(get32(r + f->offset)));
    const char* p = reinterpret_cast<const char*>(r + f->offset);
    // Text that fills its field has no terminator: in a width of 4, "AB" ends at the first zero
    // byte, while "ABCD" is taken by width.
    const void* nul = std::memchr(p, 0, f->width);
    return std::string(p, nul ? static_cast<const char*>(nul) - p : f->width);
}

std::string_view Table::readText(int position, std::string& scratch) const {
    const FieldInfo* f = field(position);
    const uint8_t* r = record(pos_);
    if (!f || !r) return {};
    if (f->type == FieldType::Integer) {
        // Integers have no text in the record to point at, so the digits are placed in the
        // caller's string and the view refers to that.
        scratch = text::fromInteger(static_cast<int32_t>(get32(r + f->offset)));
        return scratch;
    }
    const char* p = reinterpret_cast<const char*>(r + f->offset);
    const void* nul = std::memchr(p, 0, f->width);
    return std::string_view(p, nul ? static_cast<const char*>(nul) - p : f->width);
}

int32_t Table::readInt(int position) const {
    const FieldInfo* f = field(position);
    const uint8_t* r = record(pos_);
    if (!f || !r || f->type != FieldType::Integer) return 0;
    return static_cast<int32_t>(get32(r + f->offset));
}

bool Table::writeText(int position, std::string_view value) {
    const FieldInfo* f = field(position);
    uint8_t* r = record(pos_);
    if (!f || !r || f->type != FieldType::Text) return false;
    const std::string_view cut =
        value.size() <= f->width ? value : text::cutToBytes(value, f->width);
    // Clears the old tail first; otherwise writing "X" over "ABCD" would read back as "XBCD".
    std::memset(r + f->offset, 0, f->width);
    std::memcpy(r + f->offset, cut.data(), cut.size());
    changed_ = true;
    return true;
}

bool Table::writeNumber(int position, double value) {
    return writeInt(position, text::truncateToInt(value));
}

bool Table::writeInt(int position, int32_t value) {
    const FieldInfo* f = field(position);
    uint8_t* r = record(pos_);
    if (!f || !r || f->type != FieldType::Integer) return false;
    put32(r + f->offset, static_cast<uint32_t>(value));
    changed_ = true;
    return true;
}

// The condition reads through the current record, so pos_ moves before each test. As the search
// includes the current record, a caller looking for the next match has to call goNext() first.
bool Table::find(const Condition& condition) {
    const int32_t start = pos_;
    for (int32_t i = start; i < count_; ++i) {
        pos_ = i;
        if (condition(*this)) return true;
    }
    pos_ = start;
    return false;
}

// Uses pos_ itself as the loop variable so that both callbacks see the record being visited. With
// no match the result is 0.0 rather than a division by zero.
double Table::average(const ValueOf& value, const Condition& condition) {
    const int32_t keep = pos_;
    double sum = 0;
    int32_t n = 0;
    for (pos_ = 0; pos_ < count_; ++pos_) {
        if (condition(*this)) {
            sum += value(*this);
            ++n;
        }
    }
    pos_ = keep;
    return n == 0 ? 0.0 : sum / n;
}

int32_t Table::count(const Condition& condition) {
    const int32_t keep = pos_;
    int32_t n = 0;
    for (pos_ = 0; pos_ < count_; ++pos_)
        if (condition(*this)) ++n;
    pos_ = keep;
    return n;
}

}  // namespace qv::tables
