#include "pdf/class_lists_pdf.h"

#include <QBuffer>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>

#include "pdf/pdf_pages.h"
#include "report/printed_pages.h"
#include "text/codec.h"
#include "text/texts.h"

namespace qv::pdf {

namespace {

QString fromGbk(std::string_view gbk) {
    return QString::fromStdU16String(text::gbkToUtf16(gbk));
}

}  // namespace

std::vector<uint8_t> classListsPdf(const std::vector<report::ClassList>& lists, std::string& why,
                                   const PageProgress& progress) {
    QBuffer buffer;
    if (!buffer.open(QIODevice::WriteOnly)) {
        why = texts::report::pdfFailed;
        return {};
    }
    {
        // The pages each class takes are known before the first is drawn, so every foot can
        // name the total.
        const std::vector<report::ListPage> layout =
            report::classListPages(lists, Pages::rowsPerPage(QPageLayout::Portrait));
        const int total = static_cast<int>(layout.size());
        Pages pages(buffer, QPageLayout::Portrait, fromGbk(texts::report::classListsName),
                    std::max(total, 1));
        const std::vector<Column> columns = columnsOf(report::classListColumns());
        int done = 0;  // pages drawn whole
        for (const report::ListPage& page : layout) {
            if (progress && done > 0) progress(done, total);
            ++done;
            const report::ClassList& list = lists[page.list];
            qreal y = pages.beginPage();
            y = pages.drawTitle(y, fromGbk(report::listPageTitle(list, page)));
            y = pages.drawRow(y, columns, {}, true);
            if (list.students.empty())
                pages.drawRow(y, {{QString(), 1, Qt::AlignLeft}},
                              {fromGbk(texts::report::emptyClass)});
            for (std::size_t r = page.first; r < page.first + page.count; ++r) {
                QStringList cells;
                for (const std::string& cell : list.students[r]) cells << fromGbk(cell);
                y = pages.drawRow(y, columns, cells);
            }
        }
        if (!pages.finish()) {
            why = texts::report::pdfFailed;
            return {};
        }
        if (progress) progress(std::max(total, 1), std::max(total, 1));
    }
    const QByteArray& bytes = buffer.data();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void startWithoutWindow() {
    if (QCoreApplication::instance()) return;
    // Qt's own notes about the session (no runtime folder and the like) mean nothing to the
    // user of the command line; real failures still reach standard error.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            fprintf(stderr, "%s\n", qPrintable(message));
    });
    // Off screen: the command line needs no display, and its fonts come from the system.
    static int argc = 3;
    static char arg0[] = "quorvel-cli", arg1[] = "-platform", arg2[] = "offscreen";
    static char* argv[] = {arg0, arg1, arg2, nullptr};
    static QGuiApplication app(argc, argv);
}

}  // namespace qv::pdf
