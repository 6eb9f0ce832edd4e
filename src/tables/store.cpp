/*
 * Keeps the open tables by normalised path and points at the one opened last. close() saves and
 * drops that table, release() hands it to the caller unsaved, and neither makes another table
 * current.
 */
#include "tables/store.h"

namespace qv::tables {

TableStore::~TableStore() {
    // Tables still open are saved here; released or discarded ones are no longer in the map.
    for (auto& [key, table] : open_) table->save();
}

std::string TableStore::keyOf(const std::filesystem::path& path) {
    std::error_code ec;
    std::string key = std::filesystem::absolute(path, ec).lexically_normal().string();
    if (ec) key = path.lexically_normal().string();
    // Folds ASCII letters only, so Banji.EDB and banji.edb share one key.
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

bool TableStore::open(const std::filesystem::path& path) {
    const std::string key = keyOf(path);
    // Cleared before the duplicate check, so that openCurrentTable() can tell "open already" from
    // a real error.
    lastOpenError_ = Table::OpenError::None;
    if (open_.count(key)) return false;
    auto table = Table::open(path, &lastOpenError_);
    if (!table) return false;
    current_ = table.get();
    open_.emplace(key, std::move(table));
    return true;
}

bool TableStore::close(platform::WriteError* why) {
    if (!current_) return false;
    const bool saved = current_->save(why);
    // The table goes even when saving failed; `why` must be read for the reason.
    discard();
    return saved;
}

void TableStore::discard() {
    release();
}

std::unique_ptr<Table> TableStore::release() {
    std::unique_ptr<Table> table;
    if (!current_) return table;
    for (auto it = open_.begin(); it != open_.end(); ++it) {
        if (it->second.get() == current_) {
            table = std::move(it->second);
            open_.erase(it);
            break;
        }
    }
    current_ = nullptr;
    return table;
}

}  // namespace qv::tables
