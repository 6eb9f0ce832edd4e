// How the commands open and save the data tables, so that no failure of a table file goes
// unreported: a damaged table is moved aside (kept) and replaced by an empty one, and every
// file that cannot be read or written is named to the user with the reason.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "session/session.h"
#include "tables/table.h"

namespace qv {

// Opens one of the session's tables. A file that exists but whose content is damaged (a
// size that cannot be a table included) is renamed to the first free "<name>.damaged<n>",
// an empty table takes its place, the user is told once which file it was and where the old
// one now is, and the empty table is opened. A missing table is made anew, empty, and the
// user is told. A table that cannot be read for another reason (no permission, locked) is
// reported. nullptr when no table could be opened; the user has then been told why.
std::unique_ptr<tables::Table> openDataTable(Session& session, const std::filesystem::path& path);

// The same through the session's table store: the opened table becomes current. False when
// it could not be opened (the user has been told) or is open already (nothing said).
bool openCurrentTable(Session& session, const std::filesystem::path& path);

// The reason a write failed, as a line for a message.
std::string writeErrorText(platform::WriteError error);

// "<what>" then, on a second line, the reason: for a file that could not be saved.
void reportWriteFailure(Session& session, std::string_view what, platform::WriteError error);

}  // namespace qv
