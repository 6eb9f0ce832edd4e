#include "startup/provision.h"

#include "platform/files.h"
#include "tables/schema.h"
#include "text/codec.h"
#include "text/texts.h"
#include "xls/roster_template.h"

namespace qv::startup {

namespace {
// A workbook file holds at least the compound file's header block.
constexpr std::uintmax_t kShortestWorkbook = 512;

DataFile tableFile(tables::TableKind kind) {
    return {std::string(tables::fileNameOf(kind)), [kind] { return tables::emptyTableImage(kind); },
            true};
}
}  // namespace

const std::vector<DataFile>& dataFiles() {
    static const std::vector<DataFile> files = {
        tableFile(tables::TableKind::Division),
        tableFile(tables::TableKind::Roster),
        tableFile(tables::TableKind::Ranked),
        // The blank roster workbook, not hidden: users open it to fill in their students.
        {text::gbkToUtf8(texts::rosterTemplate::fileName),
         [] { return xls::rosterTemplateImage(); }, false},
    };
    return files;
}

void provision(const std::filesystem::path& programDir) {
    // A run killed in the middle of a write left its temporary file behind.
    platform::removeLeftoverTemporaries(programDir);
    for (const DataFile& file : dataFiles()) {
        const auto path = programDir / std::filesystem::u8path(file.name);
        if (platform::exists(path)) {
            // A table that exists is never rewritten here: one whose content is damaged is
            // set aside and replaced when a command opens it, and the user is told then. A
            // template too short to be a workbook (a write cut off by a full disk) is not
            // something anybody filled in: it is written again.
            std::error_code ec;
            const auto size = std::filesystem::file_size(path, ec);
            if (file.hidden || ec || size >= kShortestWorkbook) continue;
        }
        // Through a temporary file, so a full disk leaves no empty or half file behind.
        if (platform::replaceFileAtomically(path, file.image()) && file.hidden)
            platform::setHiddenOnly(path);
    }
}

}  // namespace qv::startup
