#include "cli/help.h"

namespace qv::cli {

// Written in both languages for whoever scripts the commands; printed as UTF-8 as it stands.
const char* const kHelp =
    R"(quorvel-cli: 不开窗口运行分班程序的命令 / the class division commands without a window

用法 / usage:
  quorvel-cli [--dir DATA] [--pins FILE] COMMAND [ARGS] [COMMAND [ARGS] ...]
  quorvel-cli [--dir DATA] --version

命令按顺序在同一次会话中运行，如同在窗口中依次点击。每次运行 quorvel-cli 就是一次程序会话，
和窗口程序一样从上次结束的地方继续：数据文件夹中保存了分班结果时，先载入它（连同调班和
均衡优化的结果）和它的班级数量，所以不必先分班就可以 print、view、export、report、move、
swap 和 undo；上次导入的排序名册也会载入，所以 divide 可以直接重新分班（从未导入过名册的
文件夹中，分班会被拒绝）。撤销历史不会带到下一次运行，只有载入前的调整可以整体撤销一次。
The commands run in order in one session, as clicks in the window would. Each run of
quorvel-cli is one program session that goes on where the last one left off, as the window
does: when the data folder holds a division, it is loaded with its adjustments and its class
count, so print, view, export, report, move, swap and undo work without dividing first; the
ranked roster of the last import is loaded too, so divide divides it again (in a folder
where nothing was ever imported, divide is refused). The undo history does not carry over,
except that the adjustments saved with the loaded division can be taken back as one step.

  import WORKBOOK [--skip TITLE]...
      导入学生名册：勾选全部列（--skip 指定的列标题除外），然后开始导入。
      Import a roster: every column checked but the skipped titles, then start.
  divide N
      分班：分成 N 个班（N 小于 2 时分成 2 个班）。在调整过的分班结果上重新分班时不询问，
      undo 可以恢复调整过的结果。
      Divide into N classes (2 when N is less). Over adjusted work nothing is asked; undo
      brings the adjusted division back.
  view C
      查看第 C 班。 / List class C.
  sort division|class COLUMN
      点击分班表或班级表的列标题（列标题文字，或从 1 数起的列号）。
      Click a column header of the division or class grid (its title, or its number from 1).
  export FILE [--class]
      把分班表（或 --class：班级表）导出为 Excel 工作簿。
      Export the division grid (or with --class the class grid) to a workbook.
  print division|class|working|stats|balance
      输出表格（制表符分隔，第一行为列标题）、各班统计信息或均衡报告（制表符分隔）。
      Print a grid as tab-separated lines, titles first, the class statistics, or the
      balance report as tab-separated lines.
  report balance FILE.xls
      把最近一次分班的均衡报告保存为 Excel 工作簿。
      Save the balance report of the last division.
  report classes FILE.pdf
      把各班名单保存为 PDF（每班一页）。 / Save the class lists as a PDF, a class a page.
  move 学号 C
      把分班表中该学号的学生调到第 C 班。
      Move the student with that number to class C.
  swap 学号 学号
      交换两名不同班学生的班级。 / Exchange the classes of two students of different classes.
  undo, redo
      撤销或重做上一次调班、交换或均衡优化。 / Take back or do again the last move, swap or balancing.
  optimize [--constraints FILE] [--same-name] [--same-sound] [--seconds S] [--seed N]
           [--balance TITLE]... [--bands TITLE[:K]]...
      均衡优化：在每班人数和男女人数不变、指定班级的学生不动的前提下交换同性别学生，
      使各班平均分尽量接近；FILE 为约束文件（列：学号、学号、要求，要求为“同班”或“分班”），
      --same-name 让同名学生分在不同班，S 为最长时间（0.1 至 600 秒，默认 10）。
      --balance 指定要均衡的列（可重复；默认为四项分数）：数字列使各班平均分接近，
      文字列使每个值在各班的人数尽量相同。--seed 指定种子（默认 20240901）：名册、指定班级、
      约束、均衡的列和种子都相同时，在任何电脑上结果都相同；时间只是上限，提前结束时会说明。
      --same-sound 让读音相同的姓名（如张伟、张玮、章伟）也分在不同班（含同名）。
      --bands 把一列分数按名次分成 K 段（默认 10），使每段学生在各班的人数相差不超过一。
      输出前几行为种子、名册指纹和各列优化前后的最大差值。
      Balance the division: exchanges students of the same sex (head counts, boys and girls
      per class and pinned students stay) so the class means come close; FILE holds requests
      (columns 学号, 学号, 要求 = 同班 or 分班), --same-name puts students of one name into
      different classes, S is the time limit in seconds (0.1 to 600, default 10). --balance names a column to balance
      (repeatable; default the four scores): a numeric column brings class means together, a
      text column spreads each value evenly. --seed N sets the seed (default 20240901): the same
      roster, pins, requests, columns and seed give the same classes on any machine; the time
      limit only caps the search, and a search it cuts says so. The first lines give the seed,
      the roster's fingerprint and each column's spread before and after. --same-sound keeps
      names that sound alike apart too (written names included). --bands splits a score column
      by rank into K bands (default 10) and spreads each band evenly over the classes.
  cells WORKBOOK
      列出工作簿中每个非空单元格，一行一个：工作表<TAB>单元格<TAB>类型<TAB>文字。
      Every non-empty cell of every sheet, one a line: SHEET<TAB>REF<TAB>KIND<TAB>TEXT.

输出为 UTF-8，行尾为 "\n"。print 和 cells 输出的文字中，反斜杠、制表符、回车、换行和空字符
分别写作 \\、\t、\r、\n、\0，所以每个单元格只占一格、每行只占一行。cells 把错误单元格
写成表格程序显示的样子（#DIV/0!、#N/A、#VALUE!、#REF!、#NAME?、#NUM!、#NULL!，其他错误为 #ERR!）。
Output is UTF-8 with "\n" line ends. In the texts that print and cells write, a backslash,
tab, carriage return, line feed and NUL are written as \\, \t, \r, \n and \0, so a cell
never spans two fields or two lines. cells writes an error cell as the spreadsheet shows it
(#DIV/0!, #N/A, #VALUE!, #REF!, #NAME?, #NUM!, #NULL!; #ERR! for any other error).

选项 / options:
  --dir DATA    数据文件所在文件夹；缺少的文件会先写入。默认：程序所在的文件夹；安装的程序
                或程序文件夹不能写入时，用您自己的数据文件夹（Windows 上为
                %LOCALAPPDATA%\Quorvel，其他系统上为 ~/.local/share/quorvel）。
                Folder of the data files; missing ones are written first. Default: the
                program's folder; for an installed program, or when that folder takes no
                files, the user's data folder (%LOCALAPPDATA%\Quorvel on Windows,
                $XDG_DATA_HOME/quorvel or ~/.local/share/quorvel elsewhere).
  --version     显示版本和所用的数据文件夹。 Print the version and the data folder in use.
  --pins FILE   指定班级的 INI 文件（默认：d:\se\h.ini，非 Windows 上为 /d/se/h.ini）。
                分班时有学生按此文件指定了班级，标准错误上会有一行写明读取的文件。
                The pinned-assignment file (default: d:\se\h.ini, elsewhere /d/se/h.ini).
                When a division put students into classes by it, a line on standard error
                names the file that was read.

同一个数据文件夹同时只能由一个分班程序（窗口或命令行）使用。另一个程序正在使用时，quorvel-cli
最多等 5 秒，仍不能使用就说明原因并退出，什么也不改。
One program (window or command line) at a time uses a data folder. While another one uses it,
quorvel-cli waits up to 5 seconds, then says why and exits without changing anything.

程序的每个提示框都以“标题: 文字”（标题以“：”结尾时为“标题：文字”）的形式写到标准错误。
提示（有学生未参加排名、指定班级未起作用或超出班级范围、损坏的数据表已另存并换成空表、
均衡优化有要求未能满足）
只是告知，命令照常完成，后面的命令继续运行。某个命令被拒绝（尚未分班、班级号超出范围）
或失败（连接失败、文件无法读写、导出失败）时，程序说明原因，其后的命令不再运行。
退出值：0 所有命令都已完成；1 有命令被拒绝或失败；2 用法错误（未知的命令或选项、缺少参数）。
Every message box is printed to standard error as "caption: text" ("caption：text" when the
caption ends in "："). A notice (students left out of the ranking, pins that did nothing or
name a class out of range, a damaged table set aside and replaced by an empty one, a
balancing request not met) only informs: the command is done and the run goes on. When a command is refused (no division
yet, a class number out of range) or fails (连接失败, a file that cannot be read or written, a
failed export) the program says why and the commands after it do not run.
Exit status: 0 when every command was done; 1 when one was refused or failed; 2 for a usage
error (an unknown command or option, a missing argument).

示例 / example:
  quorvel-cli --dir data import 学生名册模板.xls divide 4 print stats export 全部班级.xls
)";

}  // namespace qv::cli
