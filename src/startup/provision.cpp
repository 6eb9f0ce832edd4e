#include "startup/provision.h"

#include "platform/files.h"
#include "tables/schema.h"
#include "xls/roster_template.h"

namespace qv::startup {

namespace {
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
        {"\u5b66\u751f\u540d\u518c\u6a21\u677f.xls", [] { return xls::rosterTemplateImage(); }, false},
    };
    return files;
}

void provision(const std::filesystem::path& programDir) {
    for (const DataFile& file : dataFiles()) {
        const auto path = programDir / std::filesystem::u8path(file.name);
        if (platform::exists(path)) continue;
        const std::vector<uint8_t> image = file.image();
        platform::writeWholeFile(path, image);
        if (file.hidden) platform::setHiddenOnly(path);
    }
}

}  // namespace qv::startup
