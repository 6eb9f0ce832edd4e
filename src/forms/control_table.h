// The windows' controls, once for every front end: what each control is for (our name), the
// name the design gave it (its object name, by which the proportional layout and the tests
// find it), its kind, its place and size as designed, its first text and whether it is ever
// shown. The Qt and Win32 windows build their controls from these rows; the commands reach
// the controls through the ports in session/session.h and session/import_window.h.
#pragma once

#include <iterator>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "forms/pictures.h"
#include "tables/schema.h"
#include "text/texts.h"

namespace qv::ui {

enum class ControlKind {
    PictureButton,  // a large button with a picture above its caption
    Label,          // a text on the window's background
    Grid,           // a report list with column titles
    MultiLineText,  // a read-only box of lines with scroll bars
    LineEdit,       // a one-line input box
    Button,
    GroupBox,
    CheckList,  // a list whose items carry check marks
    ProgressBar,
};

struct ControlRect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct Control {
    std::string_view name;        // ours: what the control is for
    std::string_view objectName;  // GBK: the design's name for it
    ControlKind kind;
    std::string_view parent;  // our name of the group box it sits in; empty: the window
    ControlRect place;        // in the parent's client coordinates
    std::string_view text;    // GBK: caption or first content
    bool visible;             // false: created, kept hidden, never shown
};

// One row of the table per control reads better than one field per line.
// clang-format off

// The main window. Creation order is the stacking order: later rows stand above earlier ones.
namespace main_window {

using text::gbk;
namespace t = texts::window;

inline constexpr Control importPicture = {"importPicture", gbk<"图形按钮1">,
    ControlKind::PictureButton, {}, {2, 1, 208, 75}, t::importPicture, true};
inline constexpr Control dividePicture = {"dividePicture", gbk<"图形按钮3">,
    ControlKind::PictureButton, {}, {207, 1, 208, 75}, t::dividePicture, true};
inline constexpr Control viewPicture = {"viewPicture", gbk<"图形按钮4">,
    ControlKind::PictureButton, {}, {412, 1, 208, 75}, t::viewPicture, true};
inline constexpr Control exportPicture = {"exportPicture", gbk<"图形按钮5">,
    ControlKind::PictureButton, {}, {617, 1, 208, 75}, t::exportPicture, true};
// Beside the four, in their style: the balance report, which opens a window of its own.
inline constexpr Control reportPicture = {"reportPicture", gbk<"图形按钮6">,
    ControlKind::PictureButton, {}, {822, 1, 208, 75}, t::reportPicture, true};
// clang-format on
// The glyph each picture button shows.
constexpr picture::Glyph glyphOf(const Control& c) {
    if (c.name == importPicture.name) return picture::Glyph::Import;
    if (c.name == dividePicture.name) return picture::Glyph::Divide;
    if (c.name == viewPicture.name) return picture::Glyph::View;
    if (c.name == reportPicture.name) return picture::Glyph::Report;
    return picture::Glyph::Export;
}
// clang-format off
// The bold title above the division grid.
inline constexpr Control divisionTitle = {"divisionTitle", gbk<"透明标签3">, ControlKind::Label,
    {}, {8, 73, 176, 24}, t::divisionTitle, true};
// 查看(N)班信息 above the class grid, following the hidden class number box.
inline constexpr Control classViewLabel = {"classViewLabel", gbk<"透明标签5">,
    ControlKind::Label, {}, {526, 78, 80, 16}, t::classViewEmpty, true};
// Every student with the class the division gave, left; the students of one class, right.
inline constexpr Control divisionGrid = {"divisionGrid", gbk<"超级列表框2">, ControlKind::Grid,
    {}, {-2, 92, 520, 400}, {}, true};
inline constexpr Control classGrid = {"classGrid", gbk<"超级列表框3">, ControlKind::Grid, {},
    {516, 92, 520, 400}, {}, true};
// The grids' column widths in design pixels: the division and class grids show every field of
// the student record (a 学号 of nine digits whole, all columns beside the vertical scroll bar);
// the working grid, never shown, the record without its class, narrow.
inline constexpr int recordColumnWidths[] = {72, 62, 40, 80, 80, 80, 40, 40};
inline constexpr int workingColumnWidth = 50;
static_assert(std::size(recordColumnWidths) ==
              std::tuple_size_v<std::remove_cvref_t<decltype(tables::recordFieldNames())>>);
// One line of averages and head counts per class.
inline constexpr Control statistics = {"statistics", gbk<"编辑框3">, ControlKind::MultiLineText,
    {}, {0, 494, 1032, 118}, {}, true};
// What the program is doing or has just done, along the window's foot.
inline constexpr Control statusLine = {"statusLine", gbk<"透明标签4">, ControlKind::Label, {},
    {8, 612, 1088, 16}, t::greeting, true};

// Beside the class grid's title, a slim row of the commands added to the five: the hand
// adjustments' menu, the balancing window and the help page (forms/actions.h).
inline constexpr Control adjustButton = {"adjustButton", gbk<"调整按钮">, ControlKind::Button,
    {}, {716, 75, 100, 17}, texts::help::adjustButton, true};
inline constexpr Control balanceButton = {"balanceButton", gbk<"均衡优化按钮">,
    ControlKind::Button, {}, {820, 75, 116, 17}, texts::help::balanceButton, true};
inline constexpr Control helpButton = {"helpButton", gbk<"帮助按钮">, ControlKind::Button, {},
    {940, 75, 84, 17}, texts::help::helpButton, true};

// Never shown: they carry values between commands and hold the commands' entry points.
// The ranked roster on its way into the division table.
inline constexpr Control hiddenWorkingGrid = {"hiddenWorkingGrid", gbk<"超级列表框1">,
    ControlKind::Grid, {}, {-1, 93, 368, 328}, {}, false};
// The number of classes the last division asked for.
inline constexpr Control hiddenClassCountBox = {"hiddenClassCountBox", gbk<"编辑框1">,
    ControlKind::LineEdit, {}, {590, 16, 32, 24}, "2", false};
inline constexpr Control hiddenClassCountCaption = {"hiddenClassCountCaption", gbk<"透明标签1">,
    ControlKind::Label, {}, {559, 16, 105, 24}, t::classCountCaption, false};
// The class the class grid lists; the class-view label follows it.
inline constexpr Control hiddenViewClassBox = {"hiddenViewClassBox", gbk<"编辑框2">,
    ControlKind::LineEdit, {}, {379, 50, 33, 24}, {}, false};
inline constexpr Control hiddenViewClassCaption = {"hiddenViewClassCaption", gbk<"透明标签2">,
    ControlKind::Label, {}, {348, 51, 88, 24}, t::viewClassCaption, false};
inline constexpr Control hiddenExportAllButton = {"hiddenExportAllButton", gbk<"按钮2">,
    ControlKind::Button, {}, {1048, 18, 122, 30}, t::exportAllButton, false};
inline constexpr Control hiddenExportClassButton = {"hiddenExportClassButton", gbk<"按钮1">,
    ControlKind::Button, {}, {1046, 58, 122, 30}, t::exportClassButton, false};
inline constexpr Control hiddenImportButton = {"hiddenImportButton", gbk<"导入">,
    ControlKind::Button, {}, {1078, 95, 72, 30}, t::importButton, false};
inline constexpr Control hiddenDivideButton = {"hiddenDivideButton", gbk<"分班">,
    ControlKind::Button, {}, {1083, 135, 65, 30}, t::divideButton, false};
inline constexpr Control hiddenViewButton = {"hiddenViewButton", gbk<"查看">,
    ControlKind::Button, {}, {1083, 173, 65, 30}, t::viewButton, false};
inline constexpr Control hiddenTotalsCaption = {"hiddenTotalsCaption", gbk<"透明标签6">,
    ControlKind::Label, {}, {1058, 222, 105, 16}, t::totalsCaption, false};

inline constexpr Control all[] = {
    importPicture, dividePicture, viewPicture, exportPicture, reportPicture, divisionTitle,
    classViewLabel,
    divisionGrid, classGrid, statistics, statusLine, hiddenWorkingGrid, hiddenClassCountBox,
    hiddenClassCountCaption, hiddenViewClassBox, hiddenViewClassCaption, hiddenExportAllButton,
    hiddenExportClassButton, hiddenImportButton, hiddenDivideButton, hiddenViewButton,
    hiddenTotalsCaption, adjustButton, balanceButton, helpButton,
};

}  // namespace main_window

// The import window, a dialog of fixed size.
namespace import_window {

using text::gbk;
namespace t = texts::importWindow;

// The design places leave the lists below the window's lower edge; the window is made tall
// enough to show every control, keeping the arrangement.
inline constexpr int kClientWidth = 488;
inline constexpr int kClientHeight = 322;

inline constexpr Control workbookGroup = {"workbookGroup", gbk<"分组框1">, ControlKind::GroupBox,
    {}, {8, 8, 472, 40}, t::workbookGroup, true};
// The path of the workbook to import.
inline constexpr Control workbookPath = {"workbookPath", gbk<"编辑框1">, ControlKind::LineEdit,
    "workbookGroup", {5, 15, 395, 18}, {}, true};
inline constexpr Control chooseButton = {"chooseButton", gbk<"选择1">, ControlKind::Button,
    "workbookGroup", {408, 13, 56, 21}, t::chooseButton, true};
// The roster table whose fields the field list shows; a change lists them again.
inline constexpr Control hiddenTablePath = {"hiddenTablePath", gbk<"编辑框2">,
    ControlKind::LineEdit, {}, {264, 0, 56, 18}, {}, false};
// Its caption says what the import is doing.
inline constexpr Control progressGroup = {"progressGroup", gbk<"分组框3">, ControlKind::GroupBox,
    {}, {8, 54, 472, 34}, {}, true};
inline constexpr Control progressBar = {"progressBar", gbk<"进度条1">, ControlKind::ProgressBar,
    "progressGroup", {5, 12, 459, 14}, {}, true};
inline constexpr Control startButton = {"startButton", gbk<"开始">, ControlKind::Button, {},
    {104, 107, 90, 30}, t::startButton, true};
inline constexpr Control quitButton = {"quitButton", gbk<"退出">, ControlKind::Button, {},
    {259, 107, 90, 30}, t::quitButton, true};
inline constexpr Control columnsGroup = {"columnsGroup", gbk<"分组框2">, ControlKind::GroupBox,
    {}, {8, 151, 472, 162}, t::columnsGroup, true};
// The workbook's column titles, checked for import.
inline constexpr Control columnList = {"columnList", gbk<"选择列表框1">, ControlKind::CheckList,
    "columnsGroup", {4, 16, 188, 141}, {}, true};
// The frame around the check buttons.
inline constexpr Control checkButtonsFrame = {"checkButtonsFrame", gbk<"分组框4">,
    ControlKind::GroupBox, "columnsGroup", {196, 14, 72, 146}, {}, true};
inline constexpr Control checkAllButton = {"checkAllButton", gbk<"全选">, ControlKind::Button,
    "columnsGroup", {205, 39, 55, 21}, t::checkAllButton, true};
inline constexpr Control uncheckAllButton = {"uncheckAllButton", gbk<"取消">,
    ControlKind::Button, "columnsGroup", {205, 74, 55, 21}, t::uncheckAllButton, true};
inline constexpr Control invertButton = {"invertButton", gbk<"反选">, ControlKind::Button, {},
    {213, 260, 55, 21}, t::invertButton, true};
// The roster table's fields, in field order.
inline constexpr Control fieldList = {"fieldList", gbk<"选择列表框2">, ControlKind::CheckList, {},
    {280, 166, 195, 141}, {}, true};
inline constexpr Control fieldsCaption = {"fieldsCaption", gbk<"透明标签1">, ControlKind::Label,
    {}, {306, 148, 136, 16}, t::fieldsCaption, true};

inline constexpr Control all[] = {
    workbookGroup, workbookPath,      chooseButton,   hiddenTablePath,  progressGroup,
    progressBar,   startButton,       quitButton,     columnsGroup,     columnList,
    checkButtonsFrame, checkAllButton, uncheckAllButton, invertButton, fieldList, fieldsCaption,
};

}  // namespace import_window

// clang-format on

// The row with our name `name`, or null.
constexpr const Control* findControl(std::span<const Control> table, std::string_view name) {
    for (const Control& c : table)
        if (c.name == name) return &c;
    return nullptr;
}

// A window's rows name each control once, by both names, and a parent before its children
// (the front ends create the rows in order).
consteval bool wellFormed(std::span<const Control> table) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (table[i].name == table[j].name || table[i].objectName == table[j].objectName)
                return false;
        }
        if (!table[i].parent.empty() && findControl(table.first(i), table[i].parent) == nullptr)
            return false;
    }
    return true;
}
static_assert(wellFormed(main_window::all));
static_assert(wellFormed(import_window::all));

}  // namespace qv::ui
