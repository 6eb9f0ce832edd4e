/*
 * Opens data tables for the commands and repairs what stops them from opening. Both open functions
 * try once, hand the error to recover(), and try again only if it put an empty table in place.
 * What recover() did goes into the session's outcome as a notice or a failure, so callers need
 * only look at the result.
 */
#include "session/table_access.h"
#include "text/texts.h"

#include "tables/schema.h"
#include "text/codec.h"

namespace fs = std::filesystem;

namespace qv {

namespace {

std::string fileName(const fs::path& path) {
    return platform::pathToText(path.filename());
}

// The paths are compared as spelled, so a caller has to pass the one that DataPaths builds. `kind`
// is left unset when the result is false.
bool kindOf(const Session& s, const fs::path& path, tables::TableKind& kind) {
    if (path == s.paths.roster())
        kind = tables::TableKind::Roster;
    else if (path == s.paths.ranked())
        kind = tables::TableKind::Ranked;
    else if (path == s.paths.division())
        kind = tables::TableKind::Division;
    else
        return false;
    return true;
}

// Puts an empty table where a damaged or missing one was; true when the fresh table opens.
bool replaceByEmpty(Session& s, const fs::path& path) {
    tables::TableKind kind;
    // A path that is none of the three tables is never overwritten, since there is no schema to
    // build an empty image from.
    if (!kindOf(s, path, kind)) return false;
    if (!platform::replaceFileAtomically(path, tables::emptyTableImage(kind))) return false;
    platform::setHiddenOnly(path);
    return true;
}

// Deals with a table that did not open; true when an empty table now stands in its place.
bool recover(Session& s, const fs::path& path, tables::Table::OpenError error) {
    using E = tables::Table::OpenError;
    const std::string name = fileName(path);
    switch (error) {
        case E::Damaged: {
            // The damaged file has to be out of the way before the empty table is written, because
            // replaceByEmpty() would overwrite it. When it cannot be moved the function stops
            // here, and nothing is written over it.
            const fs::path aside = platform::moveAside(path, ".damaged");
            if (aside.empty()) {
                s.fail(std::string(texts::tableFiles::dataFile) + name +
                       std::string(texts::tableFiles::damagedKeptNowhere));
                return false;
            }
            const bool fresh = replaceByEmpty(s, path);
            // Set aside and replaced, the command goes on with the empty table: a notice.
            const std::string text = std::string(texts::tableFiles::dataFile) + name +
                                     std::string(texts::tableFiles::damagedMovedTo) +
                                     fileName(aside) +
                                     (fresh ? std::string(texts::tableFiles::damagedReplaced)
                                            : std::string(texts::tableFiles::damagedNotReplaced));
            // A notice leaves the command's status as it was, while a failure sets it to Failed;
            // the returned value follows the same flag.
            fresh ? s.notice(text) : s.fail(text);
            return fresh;
        }
        case E::Missing: {
            const bool fresh = replaceByEmpty(s, path);
            const std::string text = std::string(texts::tableFiles::dataFile) + name +
                                     (fresh ? std::string(texts::tableFiles::missingMadeAnew)
                                            : std::string(texts::tableFiles::missingNotMade));
            fresh ? s.notice(text) : s.fail(text);
            return fresh;
        }
        // The file may be sound but locked or forbidden, so it is neither moved nor replaced.
        case E::Unreadable:
            s.fail(std::string(texts::tableFiles::cannotRead) + platform::pathToText(path) +
                   std::string(texts::tableFiles::cannotReadWhy));
            return false;
        case E::None:
            break;
    }
    return false;
}

}  // namespace

std::unique_ptr<tables::Table> openDataTable(Session& s, const fs::path& path) {
    tables::Table::OpenError error = tables::Table::OpenError::None;
    auto table = tables::Table::open(path, &error);
    // `error` is filled by the first open and tells recover() which case it has.
    if (!table && recover(s, path, error)) table = tables::Table::open(path, &error);
    return table;
}

bool openCurrentTable(Session& s, const fs::path& path) {
    if (s.store.open(path)) return true;
    const auto error = s.store.lastOpenError();
    // A false result without an error means that the store holds this path already. Nothing is
    // wrong with the file then, so recover() must not touch it.
    if (error == tables::Table::OpenError::None) return false;  // open already
    return recover(s, path, error) && s.store.open(path);
}

std::string writeErrorText(platform::WriteError error) {
    switch (error) {
        case platform::WriteError::DiskFull:
            return std::string(texts::tableFiles::diskFull);
        case platform::WriteError::NoPermission:
            return std::string(texts::tableFiles::noPermission);
        // Other and None share the general text, so the caller gets a line whatever the value.
        case platform::WriteError::Other:
        case platform::WriteError::None:
            break;
    }
    return std::string(texts::tableFiles::writeFailed);
}

void reportWriteFailure(Session& s, std::string_view what, platform::WriteError error) {
    s.fail(std::string(what) + "\r\n" + writeErrorText(error));
}

}  // namespace qv
