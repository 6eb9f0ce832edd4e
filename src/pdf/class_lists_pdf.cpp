#include "pdf/class_lists_pdf.h"

#include <QBuffer>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>

#include "pdf/pdf_pages.h"
#include "text/codec.h"
#include "text/texts.h"

namespace qv::pdf {

namespace {

QString fromGbk(std::string_view gbk) {
    return QString::fromStdU16String(text::gbkToUtf16(gbk));
}

// The class grid's columns; 学号 and 姓名 get room for long numbers and names.
std::vector<Column> classColumns() {
    static const qreal kWeights[] = {1.6, 1.5, 0.7, 1.1, 1.1, 1.1, 0.9, 0.7};
    const std::vector<std::string> titles = report::classListTitles();
    std::vector<Column> columns;
    for (std::size_t i = 0; i < titles.size(); ++i)
        columns.push_back({fromGbk(titles[i]), kWeights[i], Qt::AlignLeft});
    return columns;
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
        const int perPage = Pages::rowsPerPage(QPageLayout::Portrait);
        int total = 0;
        for (const report::ClassList& list : lists)
            total += std::max<int>(1, (int(list.students.size()) + perPage - 1) / perPage);

        Pages pages(buffer, QPageLayout::Portrait, fromGbk(texts::report::classListsName),
                    std::max(total, 1));
        const std::vector<Column> columns = classColumns();
        int done = 0;  // pages drawn whole
        for (const report::ClassList& list : lists) {
            const QString title = fromGbk(list.title());
            std::size_t next = 0;
            do {
                if (progress && done > 0) progress(done, total);
                ++done;
                qreal y = pages.beginPage();
                y = pages.drawTitle(
                    y, next == 0 ? title
                                 : fromGbk(texts::report::classContinued).arg(list.classNumber));
                y = pages.drawRow(y, columns, {}, true);
                if (list.students.empty())
                    pages.drawRow(y, {{QString(), 1, Qt::AlignLeft}},
                                  {fromGbk(texts::report::emptyClass)});
                for (int r = 0; r < perPage && next < list.students.size(); ++r, ++next) {
                    QStringList cells;
                    for (const std::string& cell : list.students[next]) cells << fromGbk(cell);
                    y = pages.drawRow(y, columns, cells);
                }
            } while (next < list.students.size());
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
