// What the main window does, the same in every window program: the grids it starts with,
// which control reaches which command, the commands' function keys, and the order Tab goes
// in. The Qt and the Win32 window tests each run these cases through their own toolkit.
// Control names are the design's object names, in UTF-8.
#pragma once

namespace qv::testing::main_window_cases {

// The division and class grids start empty with every field of the student record; the
// working grid holds all but the class, in narrow columns.
inline constexpr const char* kShownGrids[] = {"超级列表框2", "超级列表框3"};
inline constexpr const char* kWorkingGrid = "超级列表框1";
inline constexpr const char* kRecordTitles[] = {"学号",       "姓名",       "性别", "指标分数一",
                                                "指标分数二", "指标分数三", "总分", "班级"};
inline constexpr int kRecordWidths[] = {72, 62, 40, 80, 80, 80, 40, 40};
inline constexpr int kWorkingColumns = 7;
inline constexpr int kWorkingWidth = 50;

struct Click {
    const char* control;
    const char* command;  // the command set's entry the click reaches
};

// The picture buttons and the never-shown buttons that hold the same commands.
inline constexpr Click kClicks[] = {
    {"图形按钮1", "importRoster"},
    {"导入", "importRoster"},
    {"图形按钮3", "divide"},
    {"分班", "divide"},
    {"图形按钮4", "promptedView"},
    {"查看", "view"},
    {"图形按钮5", "exportDivisionGrid"},
    {"按钮2", "exportDivisionGrid"},
    {"按钮1", "exportClassGrid"},
};

struct CommandKey {
    const char* picture;  // the picture button whose tip names the key
    int functionKey;      // F<n>
    const char* command;
    const char* tip;
};

inline constexpr CommandKey kCommandKeys[] = {
    {"图形按钮1", 2, "importRoster", "导入学生数据（F2）"},
    {"图形按钮3", 3, "divide", "立即开始分班（F3）"},
    {"图形按钮4", 4, "promptedView", "查看分班（F4）"},
    {"图形按钮5", 5, "exportDivisionGrid", "导出分班结果（F5）"},
};

// Along the row of buttons, then the grids and the statistics box, and round to the first.
inline constexpr const char* kTabOrder[] = {
    "图形按钮1",    "图形按钮3", "图形按钮4",   "图形按钮5",   "图形按钮6", "调整按钮",
    "均衡优化按钮", "帮助按钮",  "超级列表框2", "超级列表框3", "编辑框3",   "图形按钮1"};

}  // namespace qv::testing::main_window_cases
