// The open tables and the one current table the commands work on. Several tables may be
// open at once; opening a path that is already open fails and keeps the current table.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "tables/table.h"

namespace qv::tables {

class TableStore {
  public:
    TableStore() = default;
    ~TableStore();
    TableStore(const TableStore&) = delete;
    TableStore& operator=(const TableStore&) = delete;

    // True: the table is open and current. False, current unchanged: missing, unreadable or
    // damaged, or the same full path (ASCII case-insensitive) is open already.
    bool open(const std::filesystem::path& path);
    // Why the last open failed: None after a success or for a path that is open already.
    Table::OpenError lastOpenError() const { return lastOpenError_; }
    // Closes the current table, writing it back if it changed; then no table is current.
    // False when the changed table could not be written (the file keeps what it held).
    bool close(platform::WriteError* why = nullptr);
    // Closes the current table without writing anything back.
    void discard();
    // Takes the current table out of the store, as it is; then no table is current.
    std::unique_ptr<Table> release();
    // The current table, or nullptr.
    Table* current() { return current_; }

  private:
    static std::string keyOf(const std::filesystem::path& path);

    std::map<std::string, std::unique_ptr<Table>> open_;
    Table* current_ = nullptr;
    Table::OpenError lastOpenError_ = Table::OpenError::None;
};

}  // namespace qv::tables
