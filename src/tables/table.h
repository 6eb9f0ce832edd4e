// One table file, read whole when opened and written back whole, in one atomic step, when a
// changed table is saved. Fields are addressed by position (1 .. fieldCount()) or by name.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "tables/schema.h"

namespace qv::tables {

class Table {
  public:
    using Condition = std::function<bool(const Table&)>;
    using ValueOf = std::function<double(const Table&)>;

    enum class OpenError { None, Missing, Unreadable, Damaged };

    // Checks everything it reads; nullptr for a file that is missing, unreadable or damaged
    // (and `why` says which).
    static std::unique_ptr<Table> open(const std::filesystem::path& path, OpenError* why = nullptr);
    static std::unique_ptr<Table> fromBytes(std::vector<uint8_t> bytes);

    // Writes the table back when it changed since it was opened or saved.
    bool save(platform::WriteError* why = nullptr);
    bool changed() const { return changed_; }
    const std::filesystem::path& path() const { return path_; }
    std::span<const uint8_t> bytes() const { return bytes_; }

    int fieldCount() const { return static_cast<int>(fields_.size()); }
    // Empty text for a position outside 1 .. fieldCount().
    std::string fieldName(int position) const;
    // 1-based position of the field with exactly that name, 0 when there is none.
    int fieldPosition(std::string_view name) const;
    FieldType fieldType(int position) const;

    int32_t recordCount() const { return count_; }
    int32_t nextRecordNumber() const;

    // Schema and next record number stay; the position goes to the first record.
    bool removeAllRecords();
    // Empty texts, zero integers and the next record number; it becomes current.
    void appendBlankRecord();
    // Room for `count` records in all, so that appending up to that many moves no bytes.
    void reserveRecords(int32_t count);

    void goFirst() { pos_ = 0; }
    // Zero-based; a position past the last record makes pastLast() true.
    void goTo(int32_t position) { pos_ = position < 0 ? count_ : std::min(position, count_); }
    void goNext() {
        if (pos_ < count_) ++pos_;
    }
    bool pastLast() const { return pos_ >= count_; }
    int32_t position() const { return pos_; }
    // A hint that the record at `position` will be read soon: going through a table out of
    // order waits on memory at nearly every record unless the next ones are asked for early.
    void prefetch(int32_t position) const {
        if (const uint8_t* r = record(position)) {
            for (uint32_t at = 0; at < recordLength_; at += 64) __builtin_prefetch(r + at);
        }
    }
    int32_t recordNumber() const;

    // Reads of the current record; past the last record: empty text or 0.
    std::string readText(int position) const;  // an integer field as its decimal text
    // The same text as a view: of the record's bytes for a text field, else of `scratch`,
    // which then holds it. Valid until the table or `scratch` changes.
    std::string_view readText(int position, std::string& scratch) const;
    int32_t readInt(int position) const;  // 0 for a text field
    std::string readText(std::string_view name) const { return readText(fieldPosition(name)); }
    int32_t readInt(std::string_view name) const { return readInt(fieldPosition(name)); }

    // Writes into the current record. False, and nothing written, for no such field, a value
    // of the other kind, or no current record. A text longer than the field is cut at the last
    // whole character that fits; a real number goes into an integer field truncated toward zero.
    bool writeText(int position, std::string_view text);
    bool writeNumber(int position, double value);
    bool writeInt(int position, int32_t value);
    bool writeText(std::string_view name, std::string_view text) {
        return writeText(fieldPosition(name), text);
    }
    bool writeNumber(std::string_view name, double value) {
        return writeNumber(fieldPosition(name), value);
    }
    bool writeInt(std::string_view name, int32_t value) {
        return writeInt(fieldPosition(name), value);
    }

    // From the current record (included) on: the first record meeting the condition becomes
    // current and gives true; none leaves the position where it was.
    bool find(const Condition& condition);
    // Over all records, each current while tested; the position is unchanged afterwards.
    double average(const ValueOf& value, const Condition& condition);
    int32_t count(const Condition& condition);

  private:
    struct FieldInfo {
        std::string name;
        FieldType type;
        uint32_t offset;
        uint32_t width;
    };

    Table() = default;
    bool parse();
    uint8_t* record(int32_t index);
    const uint8_t* record(int32_t index) const;
    const FieldInfo* field(int position) const;

    std::filesystem::path path_;
    std::vector<uint8_t> bytes_;
    std::vector<FieldInfo> fields_;
    uint32_t recordLength_ = 0;
    std::size_t dataStart_ = 0;
    int32_t count_ = 0;
    int32_t pos_ = 0;
    bool changed_ = false;
};

}  // namespace qv::tables
