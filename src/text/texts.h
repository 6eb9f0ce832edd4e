// Every text a user sees and every fixed text the files hold, each written once, by subject.
// Each is a std::string_view over GBK bytes ending in a NUL (so data() is also a C string),
// encoded while compiling from the readable Chinese here; a character GBK cannot hold stops
// the build (see text/gbk_literal.h).
//
// To add a message: add a line to its subject below and use the name; a front end that shows
// it converts it at its edge (app/gbk_qstring.h fromGbk for Qt). Chinese written anywhere else
// in src/ fails the test SourceTexts.OnlyTheTextsUnitWritesChinese.
#pragma once

#include <string_view>

#include "text/gbk_literal.h"

namespace qv::texts {

using text::gbk;

// Field names of the student tables, in field order; also the titles of the grids' columns
// and of the roster template's header row.
namespace fields {
inline constexpr std::string_view studentNumber = gbk<"学号">;
inline constexpr std::string_view name = gbk<"姓名">;
inline constexpr std::string_view sex = gbk<"性别">;
inline constexpr std::string_view score1 = gbk<"指标分数一">;
inline constexpr std::string_view score2 = gbk<"指标分数二">;
inline constexpr std::string_view score3 = gbk<"指标分数三">;
inline constexpr std::string_view total = gbk<"总分">;
inline constexpr std::string_view classNumber = gbk<"班级">;
}  // namespace fields

// The values of the sex field the statistics count.
namespace sex {
inline constexpr std::string_view male = gbk<"男">;
inline constexpr std::string_view female = gbk<"女">;
}  // namespace sex

// Shared by every command's message boxes.
namespace common {
inline constexpr std::string_view infoCaption = gbk<"信息：">;
// The ideographic (full-width) space, trimmed like a blank where a number is typed.
inline constexpr std::string_view fullWidthSpace = gbk<u8"\u3000">;
// What ends the text of a command that opens a window, and of a label before its control.
inline constexpr std::string_view ellipsis = gbk<"…">;
inline constexpr std::string_view colon = gbk<"：">;
}  // namespace common

// The main window's texts (see forms/control_table.h for the control each belongs to).
namespace window {
inline constexpr std::string_view greeting = gbk<"欢迎使用自动分班程序！">;
// A second program started on the same data folder.
inline constexpr std::string_view alreadyRunning =
    gbk<"分班程序已经在运行，已切换到它的窗口。同一个数据文件夹同时只能由一个分班程序使用。">;
// The label above the class grid reads 查看(N)班信息 for the class number N in its box.
inline constexpr std::string_view classViewBefore = gbk<"查看(">;
inline constexpr std::string_view classViewAfter = gbk<")班信息">;
inline constexpr std::string_view classViewEmpty = gbk<"查看( )班信息">;
inline constexpr std::string_view importPicture = gbk<"导入学生数据">;
inline constexpr std::string_view dividePicture = gbk<"立即开始分班">;
inline constexpr std::string_view viewPicture = gbk<"查看分班">;
inline constexpr std::string_view exportPicture = gbk<"导出分班结果">;
inline constexpr std::string_view reportPicture = gbk<"均衡报告">;
inline constexpr std::string_view divisionTitle = gbk<"总体分班详细信息表">;
// The hidden controls' texts: never seen, kept as the design has them.
inline constexpr std::string_view classCountCaption = gbk<"分成      个班">;
inline constexpr std::string_view viewClassCaption = gbk<"查看       班">;
inline constexpr std::string_view exportAllButton = gbk<"全部班级到EXCEL">;
inline constexpr std::string_view exportClassButton = gbk<"查看班级到EXCEL">;
inline constexpr std::string_view importButton = gbk<"导入数据">;
inline constexpr std::string_view divideButton = gbk<"分班">;
inline constexpr std::string_view viewButton = gbk<"查看">;
inline constexpr std::string_view totalsCaption = gbk<"各班总信息">;
}  // namespace window

// The import window's fixed texts.
namespace importWindow {
inline constexpr std::string_view title = gbk<"导入学生名册">;
inline constexpr std::string_view workbookGroup = gbk<"选择Excel数据：(请按模板项目填写)">;
inline constexpr std::string_view chooseButton = gbk<"选择">;
inline constexpr std::string_view startButton = gbk<"开始导入">;
inline constexpr std::string_view quitButton = gbk<"退出">;
inline constexpr std::string_view columnsGroup = gbk<"选择要导入的列(注意要与右边的字段名相同) ">;
inline constexpr std::string_view checkAllButton = gbk<"全选">;
inline constexpr std::string_view uncheckAllButton = gbk<"取消">;
inline constexpr std::string_view invertButton = gbk<"反选">;
inline constexpr std::string_view fieldsCaption = gbk<"数据库字段名称:">;
}  // namespace importWindow

// The buttons of the message, OK/Cancel and input boxes.
namespace dialogs {
inline constexpr std::string_view ok = gbk<"确定">;
inline constexpr std::string_view cancel = gbk<"取消">;
}  // namespace dialogs

namespace import {
// The open dialog's filter: description|patterns pairs.
inline constexpr std::string_view workbookFilter =
    gbk<"Excel 工作簿|*.xls;*.xlsx|CSV|*.csv;*.txt|所有文件|*.*">;
inline constexpr std::string_view connectFailed = gbk<"连接失败">;
inline constexpr std::string_view importing = gbk<"正在导入数据，请稍等……">;
// 导入成功！共导入记录：N条，可以点击立即分班按钮进行分班了。
inline constexpr std::string_view doneBeforeCount = gbk<"导入成功！共导入记录：">;
inline constexpr std::string_view doneAfterCount = gbk<"条，可以点击立即分班按钮进行分班了。">;
inline constexpr std::string_view doneCaption = gbk<"导入成功">;
inline constexpr std::string_view rosterNotSaved =
    gbk<"学生名册无法保存，请检查程序所在文件夹是否可以写入。">;
// The roster's columns that are no field (语文, 毕业学校 ...), kept for the balancing.
inline constexpr std::string_view otherColumnsNotSaved =
    gbk<"学生名册已导入，但名册中其他的列（例如语文、毕业学校）无法保存，均衡优化时不能选这些列。请"
        "检查程序所在文件夹是否可以写入，然后重新导入。">;
// How a workbook's true/false cell reads as text.
inline constexpr std::string_view cellTrue = gbk<"真">;
inline constexpr std::string_view cellFalse = gbk<"假">;
// 有 N 名学生的性别既不是“男”也不是“女”，…：(up to ten 学号 姓名 lines)
inline constexpr std::string_view leftOutBeforeCount = gbk<"有 ">;
inline constexpr std::string_view leftOutAfterCount =
    gbk<" 名学生的性别既不是“男”也不是“女”，没有参加排序，也不会分到班级：">;
inline constexpr std::string_view leftOutWhatToDo =
    gbk<"请在工作簿中改正他们的性别，然后重新导入。">;
// A blank workbook row among them: 第N行（空行）.
inline constexpr std::string_view blankRowBefore = gbk<"第">;
inline constexpr std::string_view blankRowAfter = gbk<"行（空行）">;
inline constexpr std::string_view moreNotNamed = gbk<"……">;
// After the ranking: scores that rank as 0, and sexes ranked as a boy or a girl that the
// statistics count as neither.
inline constexpr std::string_view noScoreBeforeCount = gbk<"有 ">;
inline constexpr std::string_view noScoreAfterCount =
    gbk<" 名学生的指标分数三是空的或不是数字，排序时按0分排在最后：">;
inline constexpr std::string_view noScoreWhatToDo =
    gbk<"排序照常完成。如果他们应有分数，请在工作簿中填上，然后重新导入。">;
inline constexpr std::string_view oddSexBeforeCount = gbk<"有 ">;
inline constexpr std::string_view oddSexAfterCount =
    gbk<" 名学生的性别不是正好“男”或“女”（例如多了空格），排序时算作男生或女生，"
        "但班级统计中既不算男生也不算女生：">;
inline constexpr std::string_view oddSexWhatToDo =
    gbk<"请在工作簿中把他们的性别改成“男”或“女”，然后重新导入。">;
inline constexpr std::string_view quotedBefore = gbk<"（“">;
inline constexpr std::string_view quotedAfter = gbk<"”）">;
inline constexpr std::string_view rankedNotSaved =
    gbk<"学生排序结果无法保存，不能分班。请解决下面的问题后重新导入学生名册。">;
}  // namespace import

namespace division {
inline constexpr std::string_view askClassCount = gbk<"请输入要分的班级数量（整数）">;
inline constexpr std::string_view dividing = gbk<"正在分班，请稍后......">;
inline constexpr std::string_view done = gbk<"分班完毕！">;
inline constexpr std::string_view cannotSave =
    gbk<"分班结果无法保存，请检查程序所在文件夹是否可以写入。">;
// One statistics line per class:
// N班    指标分数一平均成绩为A分    指标分数二平均成绩为B分    指标分数三平均成绩为C分
//     总平均成绩为D分    男生人数M  女生人数F       共T人
inline constexpr std::string_view lineScore1 = gbk<"班    指标分数一平均成绩为">;
inline constexpr std::string_view lineScore2 = gbk<"指标分数二平均成绩为">;
inline constexpr std::string_view lineScore3 = gbk<"指标分数三平均成绩为">;
inline constexpr std::string_view lineTotal = gbk<" 总平均成绩为">;
inline constexpr std::string_view points = gbk<"分">;
inline constexpr std::string_view boys = gbk<"男生人数">;
inline constexpr std::string_view girls = gbk<"女生人数">;
inline constexpr std::string_view all = gbk<"       共">;
inline constexpr std::string_view persons = gbk<"人">;
// 班级数量 N 太大。请输入 2 到 65535 之间的整数，然后重新分班。
// 指定班级文件 F 中有下列问题…：(one line a pin) 请改正…
inline constexpr std::string_view nothingToDivide =
    gbk<"还没有可以分班的学生。请先点击“导入学生数据”导入学生，然后再分班。">;
inline constexpr std::string_view tooManyBeforeCount = gbk<"班级数量 ">;
inline constexpr std::string_view tooManyBeforeLimit = gbk<" 太大。请输入 2 到 ">;
inline constexpr std::string_view tooManyAfterLimit = gbk<" 之间的整数，然后重新分班。">;
inline constexpr std::string_view pinsBeforeFile = gbk<"指定班级文件 ">;
inline constexpr std::string_view pinsAfterFile = gbk<" 中有下列问题，分班结果照常保存：">;
inline constexpr std::string_view pinsWhatToDo = gbk<"请改正指定班级文件后重新分班。">;
// 指定班级文件 X 存在，但无法读取：why, then what was not done.
inline constexpr std::string_view pinsUnreadable = gbk<" 存在，但无法读取：">;
inline constexpr std::string_view pinsIsFolder = gbk<"这是一个文件夹，不是文件。">;
inline constexpr std::string_view pinsNoPermission = gbk<"没有读取它的权限。">;
inline constexpr std::string_view pinsReadFailed = gbk<"读取时出错。">;
inline constexpr std::string_view pinsNotDivided =
    gbk<"指定的班级是对学生和家长的承诺，所以这次没有分班，原来的分班结果不变。请检查该文件（或把它"
        "移走）后重新分班。">;
inline constexpr std::string_view pinsNotBalanced =
    gbk<"指定了班级的学生不能调动，所以这次没有调整班级。请检查该文件（或把它移走）后重试。">;
inline constexpr std::string_view pinStudentNumber = gbk<"学号 ">;
inline constexpr std::string_view pinEmptyNumber = gbk<"（空）">;
inline constexpr std::string_view pinNamesNobody = gbk<"：名册中没有这个学号，这一项没有起作用">;
inline constexpr std::string_view pinBeforeClass = gbk<"：指定的班级 ">;
inline constexpr std::string_view pinBeforeCount = gbk<" 不在 1 到 ">;
// 已载入上次的分班结果：N名学生，C个班。
inline constexpr std::string_view loadedBeforeCount = gbk<"已载入上次的分班结果：">;
inline constexpr std::string_view loadedBeforeClasses = gbk<"名学生，">;
inline constexpr std::string_view loadedAfterClasses = gbk<"个班。">;
inline constexpr std::string_view pinAfterCount =
    gbk<" 之间，这名学生不在任何班级的统计和班级名单中">;
}  // namespace division

namespace view {
inline constexpr std::string_view askClass = gbk<"请输入要查看的班级（整数）">;
inline constexpr std::string_view outOfRange = gbk<"您输入的班级数字超出了分班范围！">;
}  // namespace view

namespace exporting {
inline constexpr std::string_view filter = gbk<"EXCEL文件|*.XLS">;
inline constexpr std::string_view exporting = gbk<"正在导出，请稍后.......">;
inline constexpr std::string_view done = gbk<"导出完毕！">;
inline constexpr std::string_view failed = gbk<"导出失败：">;
inline constexpr std::string_view cannotWrite =
    gbk<"无法写入文件，请检查文件夹是否存在、是否可以写入，或文件是否正被其他程序打开。">;
// Proposed file names: 全部班级 for the division, N班 for class N.
inline constexpr std::string_view allClassesName = gbk<"全部班级">;
inline constexpr std::string_view classSuffix = gbk<"班">;
inline constexpr std::string_view overImportedWorkbook =
    gbk<"这是本次导入学生名册所用的工作簿，覆盖后名册原件就没有了。请换一个文件名再导出。">;
inline constexpr std::string_view overProgramFile =
    gbk<"这是分班程序自己的数据文件（学生名册、分班结果、名册模板或指定班级文件），覆盖后数据就没有"
        "了。请换一个文件名再保存。">;
}  // namespace exporting

// Results of a column sort (shown in the status line).
namespace sort {
inline constexpr std::string_view notReport = gbk<"该超级列表框不是报表类型">;
inline constexpr std::string_view badColumn = gbk<"错误的列索引">;
inline constexpr std::string_view badKeyType = gbk<"排序类型不对">;
inline constexpr std::string_view done = gbk<"排序完成">;
}  // namespace sort

// Dates as text: Y年M月D日, then H时M分S秒, H时M分 or H时.
namespace dates {
inline constexpr std::string_view year = gbk<"年">;
inline constexpr std::string_view month = gbk<"月">;
inline constexpr std::string_view day = gbk<"日">;
inline constexpr std::string_view hour = gbk<"时">;
inline constexpr std::string_view minute = gbk<"分">;
inline constexpr std::string_view second = gbk<"秒">;
}  // namespace dates

// Why a workbook could not be read or written.
namespace workbook {
inline constexpr std::string_view cannotOpen = gbk<"无法打开文件">;
inline constexpr std::string_view notCompoundFile = gbk<"不是Excel 97-2003工作簿">;
inline constexpr std::string_view tooOld = gbk<
    "工作簿的格式太旧（Excel 4.0的多工作表工作簿或图表文件），请另存为Excel 97-2003工作簿后再试">;
inline constexpr std::string_view unknownCodePage =
    gbk<"工作簿的文字编码无法识别，请另存为Excel 97-2003工作簿后再试">;
inline constexpr std::string_view encrypted = gbk<"工作簿有密码保护，请先取消密码">;
inline constexpr std::string_view damaged = gbk<"工作簿已损坏，无法读取">;
inline constexpr std::string_view noSheets = gbk<"没有工作表">;
inline constexpr std::string_view badSheetName = gbk<"工作表名称无效">;
inline constexpr std::string_view tooManyRows = gbk<"行数超过65536">;
inline constexpr std::string_view tooManyColumns = gbk<"列数超过256">;
inline constexpr std::string_view textTooLong = gbk<"文字超过32767个字">;
inline constexpr std::string_view badFormula = gbk<"求和公式的区域无效">;
inline constexpr std::string_view notWorkbook = gbk<"不是Excel工作簿，也不是CSV文件">;
inline constexpr std::string_view binaryWorkbook =
    gbk<"工作簿是Excel二进制格式（.xlsb），请另存为Excel工作簿（.xlsx）后再试">;
inline constexpr std::string_view tooLarge = gbk<"工作簿太大，无法读取">;
// Then the limit it passed, in brackets: 工作簿太大，无法读取（行数超过1048576）. Each limit is
// its words before the number and its unit after it.
inline constexpr std::string_view limitOpen = gbk<"（">;
inline constexpr std::string_view limitClose = gbk<"）">;
inline constexpr std::string_view limitFileSize = gbk<"文件超过">;
inline constexpr std::string_view limitEntries = gbk<"压缩包中的文件超过">;
inline constexpr std::string_view limitPartSize = gbk<"其中一个部分解压后超过">;
inline constexpr std::string_view limitInflated = gbk<"解压后的内容共超过">;
inline constexpr std::string_view limitRows = gbk<"行数超过">;
inline constexpr std::string_view limitColumns = gbk<"列数超过">;
inline constexpr std::string_view limitCells = gbk<"有内容的单元格超过">;
inline constexpr std::string_view limitStrings = gbk<"共享文字表的条目超过">;
inline constexpr std::string_view limitTextBytes = gbk<"单元格中的文字共超过">;
inline constexpr std::string_view limitMemory = gbk<"内存不足">;
inline constexpr std::string_view unitPieces = gbk<"个">;
inline constexpr std::string_view unitItems = gbk<"条">;
// A CSV file's quoted field without its closing quote, and with the line where it began:
// CSV文件第5行开始的带引号的内容……
inline constexpr std::string_view unterminatedQuote =
    gbk<"CSV文件中带引号的内容没有结束引号，其后的内容无法读取，请补上引号后再试">;
inline constexpr std::string_view quoteLineBefore = gbk<"CSV文件第">;
inline constexpr std::string_view quoteLineAfter =
    gbk<"行开始的带引号的内容没有结束引号，其后的内容无法读取，请补上引号后再试">;
// The font every workbook we write names for its cells.
inline constexpr std::string_view fontName = gbk<"宋体">;
}  // namespace workbook

// The balance report, its outputs and the printable class lists.
namespace report {
// Column titles: 班级, 人数, 男生, 女生, then each score's name followed by 平均分, 标准差, 最低分
// and 最高分.
inline constexpr std::string_view students = gbk<"人数">;
inline constexpr std::string_view boys = gbk<"男生">;
inline constexpr std::string_view girls = gbk<"女生">;
inline constexpr std::string_view mean = gbk<"平均分">;
inline constexpr std::string_view deviation = gbk<"标准差">;
inline constexpr std::string_view lowest = gbk<"最低分">;
inline constexpr std::string_view highest = gbk<"最高分">;
inline constexpr std::string_view cohort = gbk<"全体">;
inline constexpr std::string_view spread = gbk<"最大差距">;
inline constexpr std::string_view meansNote =
    gbk<"注：平均分与主窗口的统计结果一样，只保留两位小数，其后的数字舍去（不四舍五入）；"
        "最大差距按这样的平均分计算。">;
// After a balancing: the seed and the roster's fingerprint, then each balanced column's spread
// (numeric: of class means; text: the largest difference of one value's count between classes).
inline constexpr std::string_view seed = gbk<"种子">;
inline constexpr std::string_view fingerprint = gbk<"名册指纹">;
inline constexpr std::string_view balancedColumn = gbk<"均衡的列">;
inline constexpr std::string_view spreadBefore = gbk<"均衡前最大差距">;
inline constexpr std::string_view spreadAfter = gbk<"均衡后最大差距">;
inline constexpr std::string_view countColumn = gbk<"（人数）">;
inline constexpr std::string_view columnSeparator = gbk<"，">;
inline constexpr std::string_view timeCut =
    gbk<"这次均衡到了最长时间就结束了，用同一种子重做时结果可能不同。">;
// 班级不在1至N之间的学生（未计入以上各行）
inline constexpr std::string_view apartBefore = gbk<"班级不在1至">;
inline constexpr std::string_view apartAfter = gbk<"之间的学生（未计入以上各行）">;
// A class list's title: 第3班  共40人（男生20人，女生20人）
inline constexpr std::string_view titleBefore = gbk<"第">;
inline constexpr std::string_view titleAll = gbk<"班  共">;
inline constexpr std::string_view titleBoys = gbk<"人（男生">;
inline constexpr std::string_view titleGirls = gbk<"人，女生">;
inline constexpr std::string_view titleEnd = gbk<"人）">;
// Outputs: the save dialogs' filters and proposed names, and what goes wrong.
inline constexpr std::string_view pdfFilter = gbk<"PDF文件|*.PDF">;
inline constexpr std::string_view balanceName = gbk<"均衡报告">;
inline constexpr std::string_view classListsName = gbk<"班级名单">;
inline constexpr std::string_view notDivided = gbk<"还没有分班，请先点击“立即开始分班”。">;
inline constexpr std::string_view unreadable = gbk<"分班结果无法读取，请重新分班。">;
inline constexpr std::string_view saveFailed = gbk<"保存失败：">;
inline constexpr std::string_view pdfFailed = gbk<"PDF文件无法生成">;
// The command line draws its PDFs with a program file of its own, installed beside it.
inline constexpr std::string_view pdfModuleMissing =
    gbk<"PDF文件无法生成：找不到命令行程序旁边的 quorvel-cli-pdf.so 文件，请重新安装分班程序。">;
inline constexpr std::string_view noPdfHere =
    gbk<"此版本的命令行程序不能生成PDF文件，请在分班程序的窗口中打印班级名单。">;
// The report window. %1, %2, %3 stand for what the window puts in (QString::arg).
inline constexpr std::string_view windowNote = gbk<
    "%1个班，%2名学生。平均分和标准差按本班全部学生计算；最大差距是各班之间最大值与最小值之差。">;
inline constexpr std::string_view windowNotDivided =
    gbk<"还没有分班：分班以后，这里显示各班是否均衡。">;
inline constexpr std::string_view toWorkbook = gbk<"导出到EXCEL">;
inline constexpr std::string_view reportToPdf = gbk<"报告存为PDF">;
inline constexpr std::string_view listsToPdf = gbk<"班级名单存为PDF">;
// Below the table, after the title apartBefore N apartAfter: one "学号 姓名（N班）" a student.
inline constexpr std::string_view apartStudent = gbk<"%1 %2（%3班）">;
inline constexpr std::string_view chartScore = gbk<"图表显示：">;
inline constexpr std::string_view writingPdf = gbk<"正在生成PDF文件，请稍候……">;
// The chart: its title, the bars' and the line's names, the class axis.
inline constexpr std::string_view chartTitle = gbk<"各班%1平均分">;
inline constexpr std::string_view chartTitleWithMean = gbk<"各班%1平均分（全体平均 %2）">;
inline constexpr std::string_view chartTitleWithSpread =
    gbk<"各班%1平均分（全体平均 %2，最大差距 %3）">;
inline constexpr std::string_view classMeans = gbk<"班级平均分">;
inline constexpr std::string_view cohortMean = gbk<"全体平均分 %1">;
inline constexpr std::string_view classAxisAll = gbk<"班级（1 至 %1）">;
// Beside the score's list: the four scores' class means at once, each on its own scale.
inline constexpr std::string_view smallCharts = gbk<"四项分数各一小图">;
// The window's note after an output was written: the file's name, and its pages for a PDF.
inline constexpr std::string_view savedTo = gbk<"已保存：%1">;
inline constexpr std::string_view savedPages = gbk<"已保存：%1（%2页）">;
// The PDFs: the report's title, a page continued, an empty class, each page's foot.
inline constexpr std::string_view pdfTitle = gbk<"均衡报告（%1个班，共%2名学生）">;
inline constexpr std::string_view continued = gbk<"（续）">;
inline constexpr std::string_view classContinued = gbk<"第%1班（续）">;
inline constexpr std::string_view emptyClass = gbk<"本班没有学生">;
inline constexpr std::string_view pageFoot = gbk<"第 %1 页，共 %2 页">;
// Printing from the Windows report window through the system's print dialog (where the
// system's PDF printer gives a PDF file). %1 is the printer's name.
inline constexpr std::string_view printLists = gbk<"打印班级名单…">;
inline constexpr std::string_view printReport = gbk<"打印报告…">;
inline constexpr std::string_view printing = gbk<"正在打印，请稍候……">;
inline constexpr std::string_view printed = gbk<"已送到打印机“%1”，共%2页。">;
inline constexpr std::string_view noPrinter =
    gbk<"这台电脑还没有安装打印机，无法打印。请先在Windows的设置中添加打印机（要得到PDF文件，可以添"
        "加系统自带的PDF打印机），然后重新打印。">;
inline constexpr std::string_view printDialogFailed =
    gbk<"打印对话框无法打开，请检查打印机的设置，然后重新打印。">;
inline constexpr std::string_view printerUnavailable =
    gbk<"无法使用打印机“%1”，什么也没有打印。请检查打印机是否已安装、是否可以使用，然后重新打印。">;
inline constexpr std::string_view printStartFailed =
    gbk<"打印机“%"
        "1”无法开始打印作业，什么也没有打印。请检查打印机是否可以使用、要保存的位置是否存在，然后重"
        "新打印。">;
inline constexpr std::string_view printPageFailed =
    gbk<"打印机“%1”在第%2页（共%3页）出错，打印作业已取消。请检查打印机，然后重新打印。">;
inline constexpr std::string_view printEndFailed =
    gbk<"打印机“%1”无法完成打印作业，打印作业已取消。请检查打印机，然后重新打印。">;
}  // namespace report

// Hand adjustments of a division: moves, exchanges, undo.
namespace adjust {
inline constexpr std::string_view askClass = gbk<"请输入要调入的班级（整数）">;
inline constexpr std::string_view divideFirst = gbk<"还没有分班结果，请先导入名册并分班。">;
inline constexpr std::string_view selectStudents = gbk<"请先在表格中选择要调班的学生。">;
inline constexpr std::string_view selectTwo = gbk<"请选择两名不同班级的学生再交换。">;
inline constexpr std::string_view divisionChanged =
    gbk<"表格中的学生与保存的分班结果不一致，请重新分班后再调整。">;
// The grids' context menu; the shortcut follows each text.
inline constexpr std::string_view menuMove = gbk<"调到…班">;
inline constexpr std::string_view menuSwap = gbk<"交换班级">;
inline constexpr std::string_view menuUndo = gbk<"撤销">;
inline constexpr std::string_view menuRedo = gbk<"重做">;
inline constexpr std::string_view menuCopy = gbk<"复制">;
inline constexpr std::string_view menuExportClass = gbk<"导出本班">;
inline constexpr std::string_view menuExportAll = gbk<"导出全部">;
inline constexpr std::string_view menuPins = gbk<"指定班级…">;
inline constexpr std::string_view menuBalance = gbk<"均衡优化…">;
inline constexpr std::string_view copyFailed =
    gbk<"无法复制到剪贴板：另一个程序正在使用剪贴板，请稍后再复制一次。">;
// The pins dialog.
inline constexpr std::string_view pinsTitle = gbk<"指定班级">;
inline constexpr std::string_view pinsHint =
    gbk<"分班时，下列学生直接分到指定的班级（最多22名）。修改后请重新分班。">;
inline constexpr std::string_view pinsClass = gbk<"指定班级">;
inline constexpr std::string_view pinsAdd = gbk<"添加">;
inline constexpr std::string_view pinsRemove = gbk<"删除">;
inline constexpr std::string_view pinsSave = gbk<"保存">;
inline constexpr std::string_view pinsCancel = gbk<"取消">;
inline constexpr std::string_view pinsNotInRoster = gbk<"（名册中没有此学号）">;
inline constexpr std::string_view pinsFull = gbk<"最多只能指定22名学生。">;
inline constexpr std::string_view pinsCannotRead =
    gbk<"指定班级文件无法读取，请检查文件是否被其他程序占用。">;
inline constexpr std::string_view pinsCannotSave =
    gbk<"指定班级文件无法保存，请检查文件夹是否存在、是否可以写入。">;
inline constexpr std::string_view pinsBadClass = gbk<"班级必须是整数，请检查第">;
inline constexpr std::string_view pinsBadClassAfter = gbk<"行。">;
inline constexpr std::string_view pinsFileLabel = gbk<"文件：">;
inline constexpr std::string_view pinsClassNotNumber = gbk<"班级必须是整数">;
// 现在分为N班，此班级不在1～N之内
inline constexpr std::string_view pinsClassOutsideBefore = gbk<"现在分为">;
inline constexpr std::string_view pinsClassOutsideAfter = gbk<"班，此班级不在其中">;
inline constexpr std::string_view pinsCreateBefore = gbk<"指定班级文件 ">;
inline constexpr std::string_view pinsCreateAfter = gbk<" 还不存在。要新建这个文件并保存吗？">;
// 当前分班结果中有N名学生经过调整或均衡优化，重新分班将放弃这些调整。确定重新分班吗？
inline constexpr std::string_view redivideBeforeCount = gbk<"当前分班结果中有">;
inline constexpr std::string_view redivideAfterCount =
    gbk<"名学生经过调整或均衡优化，重新分班将放弃这些调整。确定重新分班吗？">;
// The status line after a step, and the step as undo and redo name it:
// 已把N名学生调到第C班 / 已撤销：把N名学生调到第C班 / 已重做：…
inline constexpr std::string_view stepDone = gbk<"已">;
inline constexpr std::string_view undone = gbk<"已撤销：">;
inline constexpr std::string_view redone = gbk<"已重做：">;
inline constexpr std::string_view moveBeforeCount = gbk<"把">;
inline constexpr std::string_view moveBeforeClass = gbk<"名学生调到第">;
inline constexpr std::string_view moveAfterClass = gbk<"班">;
inline constexpr std::string_view swapped = gbk<"交换两名学生的班级">;
inline constexpr std::string_view redivided = gbk<"重新分班">;
// The adjustments a division loaded at start was saved with.
inline constexpr std::string_view beforeStart = gbk<"上次保存的调整和均衡优化">;
// 均衡优化完成：N名学生换了班级 / 均衡优化（N名学生换班）
inline constexpr std::string_view balancedBeforeCount = gbk<"均衡优化完成：">;
inline constexpr std::string_view balancedAfterCount = gbk<"名学生换了班级">;
inline constexpr std::string_view balanceStepBeforeCount = gbk<"均衡优化（">;
inline constexpr std::string_view balanceStepAfterCount = gbk<"名学生换班）">;
}  // namespace adjust

// The balancing after a division, and the requests of a constraints file.
namespace balance {
inline constexpr std::string_view requirementTitle = gbk<"要求">;
inline constexpr std::string_view sameClass = gbk<"同班">;
inline constexpr std::string_view differentClass = gbk<"分班">;
inline constexpr std::string_view cannotReadConstraints = gbk<"约束文件无法读取：">;
// 约束文件第N行无法识别（应为两个学号和“同班”或“分班”），已跳过
inline constexpr std::string_view badRowBefore = gbk<"约束文件第">;
inline constexpr std::string_view badRowAfter =
    gbk<"行无法识别（应为两个学号和“同班”或“分班”），已跳过">;
// 约束文件第N行的两个学号相同，已跳过
inline constexpr std::string_view selfRowAfter = gbk<"行的两个学号相同，已跳过">;
// 还有N条问题没有列出
inline constexpr std::string_view moreBefore = gbk<"还有">;
inline constexpr std::string_view moreAfter = gbk<"条没有列出">;
inline constexpr std::string_view noRequests =
    gbk<"约束文件中没有一行是要求（两个学号和“同班”或“分班”），可能选错了文件。请检查后重新选择约束"
        "文件。">;
inline constexpr std::string_view listSeparator = gbk<"、">;
inline constexpr std::string_view andMore = gbk<"等">;
inline constexpr std::string_view colon = gbk<"：">;
inline constexpr std::string_view spreadsHeading =
    gbk<"均衡优化完成。各班平均分的最大差值（优化前 -> 优化后）：">;
inline constexpr std::string_view notMetHeading = gbk<"以下要求未能满足：">;
inline constexpr std::string_view unknownId = gbk<"名单中没有学号 ">;
inline constexpr std::string_view togetherAndApart = gbk<" 既要求同班又要求分班">;
inline constexpr std::string_view groupPinnedApart = gbk<" 要求同班，但其中有学生已指定在不同班级">;
inline constexpr std::string_view sameNameTooMany = gbk<" 同名，人数多于班级数，无法全部分开">;
inline constexpr std::string_view apartCannotMove = gbk<" 要求分班，但两人都已指定在同一个班">;
inline constexpr std::string_view groupCannotGather =
    gbk<" 要求同班，但在满足其他要求的同时找不到能让他们同班的交换，这一要求已放弃">;
inline constexpr std::string_view apartNotSeparated =
    gbk<" 要求分班，但在满足其他要求的同时找不到能把他们分开的交换，这一要求已放弃">;
// 学号… 要求同班，但这组K名学生多于一个班的M人
inline constexpr std::string_view groupTooLarge = gbk<" 要求同班，但这组">;
inline constexpr std::string_view groupTooLargeMiddle = gbk<"名学生多于一个班的">;
inline constexpr std::string_view groupTooLargeEnd = gbk<"人">;
inline constexpr std::string_view groupNoRoom =
    gbk<" 要求同班，但没有一个班的男生或女生容得下这组学生（其余同性别学生都已指定班级）">;
inline constexpr std::string_view apartFromAll =
    gbk<" 要求与之分班的学生太多（或已指定在每一个班），没有一个班能安排这名学生">;
// The first lines of the result: the seed that anybody can use to redo the balancing, and a
// check of the roster it started from.
inline constexpr std::string_view seed = gbk<"种子：">;
inline constexpr std::string_view fingerprint = gbk<"名册指纹：">;
// 名册中没有“TITLE”这一列，无法均衡这一列。请检查列名。
inline constexpr std::string_view noSuchColumn = gbk<"名册中没有“">;
inline constexpr std::string_view noSuchColumnEnd =
    gbk<"”这一列，没有进行均衡。请检查列名：可以用性别、指标分数一、指标分数二、指标分数三、总分，"
        "以及导入名册时勾选的其他列。">;
inline constexpr std::string_view recordNotSaved =
    gbk<"均衡已完成，但记录种子和名册指纹的文件无法保存，均衡报告中将没有这两项。请检查数据文件夹是"
        "否可以写入。">;
inline constexpr std::string_view bandSuffix = gbk<"分数段">;
// Beside the columns: how many bands each banded column is split into.
inline constexpr std::string_view bandsLabel = gbk<"分数段数：">;
// “TITLE”这一列不全是数字，无法分成分数段。请选择一列分数。
inline constexpr std::string_view bandsNeedNumbers = gbk<"“">;
inline constexpr std::string_view bandsNeedNumbersEnd =
    gbk<"”这一列不全是数字，无法分成分数段，没有进行均衡。请选择一列分数。">;
inline constexpr std::string_view sameSoundTooMany =
    gbk<" 姓名读音相同，人数多于班级数，无法全部分开">;
// 学号… 同名（同音），在满足其他要求的同时未能全部分在不同班
inline constexpr std::string_view sameNameNotSeparated =
    gbk<" 同名，但在满足其他要求的同时找不到能把他们全部分在不同班的交换，其中仍有人同班">;
inline constexpr std::string_view sameSoundNotSeparated =
    gbk<" 姓名读音相同，但在满足其他要求的同时找不到能把他们全部分在不同班的交换，其中仍有人同班">;
inline constexpr std::string_view sameSoundSwitch = gbk<"同音学生分在不同班">;
inline constexpr std::string_view countSpread = gbk<"（各班同一值人数的最大差）">;
inline constexpr std::string_view timeCut =
    gbk<"已到最长时间，优化提前结束：用同一种子在别的电脑上重做，结果可能不同。要得到可以复核的结果"
        "，请加长最长时间后重新优化。">;
// The balancing window.
inline constexpr std::string_view title = gbk<"均衡优化">;
inline constexpr std::string_view hint =
    gbk<"在每班人数和男女人数不变、指定班级的学生不动的前提下交换同性别学生，使各班平均分尽量接近。"
        "可以用“撤销”恢复。">;
inline constexpr std::string_view constraintsFile = gbk<"约束文件（可不选）：">;
inline constexpr std::string_view browse = gbk<"浏览…">;
inline constexpr std::string_view constraintsFilter = gbk<
    "Excel 工作簿 (*.xls *.xlsx)|*.xls;*.xlsx|CSV (*.csv *.txt)|*.csv;*.txt|所有文件 (*.*)|*.*">;
// What a constraints file holds, and the example the window offers to write.
inline constexpr std::string_view constraintsFormat = gbk<
    "约束文件是Excel或CSV文件：第一行是标题 学号、学号、要求，以后每行两个学号和“同班”或“分班”。">;
inline constexpr std::string_view exampleButton = gbk<"写示例文件(&E)">;
inline constexpr std::string_view exampleFileName = gbk<"约束示例.csv">;
inline constexpr std::string_view exampleWritten = gbk<
    "示例约束文件已写好，已选作约束文件。请用Excel打开它，改成您的要求后保存，再开始优化：\r\n">;
inline constexpr std::string_view exampleExists =
    gbk<"这个文件已经存在，没有覆盖，已选作约束文件：\r\n">;
inline constexpr std::string_view exampleNotWritten = gbk<"示例约束文件无法写入：">;
inline constexpr std::string_view sameNameSwitch = gbk<"同名学生分在不同班">;
inline constexpr std::string_view timeLimit = gbk<"最长时间（秒）：">;
inline constexpr std::string_view seedLabel = gbk<"种子：">;
inline constexpr std::string_view columnsLabel = gbk<"要均衡的列：">;
inline constexpr std::string_view badSeed =
    gbk<"种子必须是0到18446744073709551615之间的整数（例如公开抽签得到的数），请重新输入；不填则用"
        "默认的种子。">;
inline constexpr std::string_view noColumn = gbk<"请至少勾选一列要均衡的列。">;
inline constexpr std::string_view start = gbk<"开始">;
inline constexpr std::string_view cancel = gbk<"取消">;
inline constexpr std::string_view close = gbk<"关闭">;
inline constexpr std::string_view cancelled = gbk<"已取消，分班结果没有改变。">;
}  // namespace balance

// Table files that cannot be read or written: 数据文件 NAME 已损坏…
namespace tableFiles {
inline constexpr std::string_view dataFile = gbk<"数据文件 ">;
inline constexpr std::string_view damagedKeptNowhere =
    gbk<" 已损坏，无法读取，也无法改名保留。请检查程序所在文件夹是否可以写入，然后重新操作。">;
inline constexpr std::string_view damagedMovedTo = gbk<" 已损坏，无法读取。原文件已改名为 ">;
inline constexpr std::string_view damagedReplaced =
    gbk<" 保留在同一文件夹中，程序换上了一个空表。如果名册或分班结果因此不见了，请重新导入学生名册"
        "并分班。">;
inline constexpr std::string_view damagedNotReplaced =
    gbk<" 保留在同一文件夹中，但无法建立新的空表。请检查程序所在文件夹是否可以写入。">;
inline constexpr std::string_view missingMadeAnew =
    gbk<" 不存在，程序已新建一个空表。如果名册或分班结果因此不见了，请重新导入学生名册并分班。">;
inline constexpr std::string_view missingNotMade =
    gbk<" 不存在，也无法新建。请检查程序所在文件夹是否可以写入。">;
inline constexpr std::string_view cannotRead = gbk<"无法读取数据文件 ">;
inline constexpr std::string_view cannotReadWhy =
    gbk<"：没有读取权限，或文件正被其他程序使用。请关闭使用它的程序或检查文件权限，然后重新操作。">;
inline constexpr std::string_view diskFull = gbk<"磁盘空间已满，请腾出空间后重新操作。">;
inline constexpr std::string_view noPermission =
    gbk<"文件或文件夹不允许写入（只读、没有权限或正被其他程序使用），请检查后重新操作。">;
inline constexpr std::string_view writeFailed =
    gbk<"写入时出错，请检查文件夹是否存在、是否可以写入，然后重新操作。">;
}  // namespace tableFiles

// The command line's own messages (it prints them as UTF-8; the usage text is in cli/help.cpp).
namespace cli {
inline constexpr std::string_view argumentsUnused =
    gbk<" 没有完成：它没有用到命令行给它的文件名或数字。后面的命令不再运行。">;
// N 名学生按指定班级文件 FILE 分班
inline constexpr std::string_view pinnedBeforeFile = gbk<" 名学生按指定班级文件 ">;
inline constexpr std::string_view pinnedAfterFile = gbk<" 分班">;
inline constexpr std::string_view noSuchStudent = gbk<"分班表中没有学号 ">;
inline constexpr std::string_view nothingToUndo = gbk<"没有可以撤销的调整。">;
inline constexpr std::string_view nothingToRedo = gbk<"没有可以重做的调整。">;
// 数据文件夹 X 正被另一个分班程序使用……
inline constexpr std::string_view folderBusyBefore = gbk<"数据文件夹 ">;
inline constexpr std::string_view folderBusyAfter =
    gbk<" 正被另一个分班程序使用，等了5秒仍没有空出来，所以什么也没有做。请关闭另一个分班程序（或等"
        "它做完）后重试。">;
// 分班表中学号为 X 的学生不止一名（第3、57行），……
inline constexpr std::string_view sameNumberBefore = gbk<"分班表中学号为 ">;
inline constexpr std::string_view sameNumberRows = gbk<" 的学生不止一名（第">;
inline constexpr std::string_view sameNumberSeparator = gbk<"、">;
inline constexpr std::string_view sameNumberAfter =
    gbk<"行），无法确定要调动哪一名，所以没有调动。请先在名册中改正学号，重新导入并分班。">;
}  // namespace cli

// Where the data files live, for the 关于 window, the command line's --version and the note
// at start when the program's own folder takes no files.
namespace dataFolder {
inline constexpr std::string_view aboutCaption = gbk<"关于">;
inline constexpr std::string_view version = gbk<"版本 ">;
inline constexpr std::string_view folder = gbk<"数据文件夹：">;
inline constexpr std::string_view programFolderReadOnly =
    gbk<"程序所在的文件夹不能写入，数据文件改为保存在您自己的数据文件夹：">;
}  // namespace dataFolder

// The sample names of the roster template: surnames, two-character surnames, and the
// characters boys' and girls' given names are made of. Every character is two GBK bytes.
namespace rosterTemplate {
// The blank roster workbook's file name in the program folder.
inline constexpr std::string_view fileName = gbk<"学生名册模板.xls">;
inline constexpr std::string_view surnames =
    gbk<"王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏"
        "魏吕丁任"
        "沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃"
        "武戴莫孔向汤">;
inline constexpr std::string_view doubleSurnames = gbk<"欧阳司马上官诸葛东方慕容">;
inline constexpr std::string_view boyChars =
    gbk<"伟强磊军勇杰涛明超刚平辉鹏华飞鑫波斌宇浩凯健俊帆旭宁龙林阳建文博轩然泽晨睿航昊峰志成毅坤">;
inline constexpr std::string_view girlChars =
    gbk<"芳娜秀英敏静丽艳娟霞燕玲桂丹萍红梅琳莉雪倩婷颖慧晶佳怡欣悦雨诗梦琪媛嘉露瑶薇">;
}  // namespace rosterTemplate

// The help page (F1, 帮助) and the commands' names that only the menus and buttons show.
namespace help {
inline constexpr std::string_view title = gbk<"帮助">;
inline constexpr std::string_view adjustMenu = gbk<"调整">;
// The buttons beside the grids' titles; & marks the Alt key.
inline constexpr std::string_view adjustButton = gbk<"调整(&T)…">;
inline constexpr std::string_view balanceButton = gbk<"均衡优化(&B)…">;
inline constexpr std::string_view helpButton = gbk<"帮助(&H)">;
// A button's tip: its command and the key that runs it, e.g. 导入学生数据（F2）.
inline constexpr std::string_view keyBefore = gbk<"（">;
inline constexpr std::string_view keyAfter = gbk<"）">;
inline constexpr std::string_view page =
    gbk<"分班的步骤\r\n"
        "1. 导入学生数据（F2）：选择按模板填写的Excel名册，勾选要导入的列，点击“开始导入”。\r\n"
        "2. 立即开始分班（F3）：输入要分成几个班，程序按总分排序后把学生依次分到各班。\r\n"
        "3. 查看分班（F4）：输入班号，右边的表格列出这个班的学生。\r\n"
        "4. 导出分班结果（F5）：把全部班级保存为Excel文件；右键菜单可只导出查看的班级。\r\n"
        "5. 均衡报告（F6）：各班平均分、男女人数的比较，可以导出和打印。\r\n"
        "6. 调整（F7）：选中学生后调到指定的班（Ctrl+M）、交换两名学生的班级（Ctrl+K），"
        "撤销（Ctrl+Z）、重做（Ctrl+Y）、复制选中的行（Ctrl+C）。\r\n"
        "7. 均衡优化（Ctrl+B）：在人数和男女人数不变的前提下交换学生，使各班平均分尽量接近。\r\n"
        "\r\n"
        "各个文件\r\n"
        "· 学生名册：Excel工作簿，第一行是列标题（学号、姓名、性别、指标分数一、指标分数二、"
        "指标分数三），数据文件夹中的“学生名册模板.xls”可以照着填写。\r\n"
        "· 导出的分班结果：Excel工作簿，每名学生一行，最后一列是班级。\r\n"
        "· 指定班级文件（d:\\se\\h.ini，Ctrl+P编辑）：分班时这些学生直接分到指定的班，最多22名。"
        "例如：\r\n"
        "    [zd]\r\n"
        "    a=20260003\r\n"
        "    a1=2\r\n"
        "  表示学号20260003的学生分到2班；下一名用b和b1，依此类推到v和v1。\r\n"
        "· 约束文件（均衡优化时可选）：Excel或CSV文件，第一行是标题 学号、学号、要求，"
        "以后每行两个学号和要求“同班”或“分班”。例如：\r\n"
        "    学号,学号,要求\r\n"
        "    20260001,20260002,同班\r\n"
        "    20260003,20260004,分班\r\n"
        "\r\n"
        "数据保存在哪里\r\n"
        "最近一次导入和分班的表格、名册模板都在下面的数据文件夹中；"
        "导出的文件保存在您选择的位置。\r\n">;
}  // namespace help

}  // namespace qv::texts
