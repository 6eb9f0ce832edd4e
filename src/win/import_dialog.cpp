#include "win/import_dialog.h"

#include <commctrl.h>

#include <cmath>

#include "win/fonts.h"
#include "win/wide_text.h"
#include "win/win_dialogs.h"

namespace qv::win {

namespace {

enum Id : int {
    kWorkbookGroup = 2001,
    kWorkbookPath,
    kChoose,
    kTablePath,
    kProgressGroup,
    kProgress,
    kStart,
    kQuit,
    kFieldsLabel,
    kColumnsGroup,
    kColumns,
    kCheckAll,
    kUncheckAll,
    kButtonsFrame,
    kInvert,
    kFields,
};

const wchar_t kProperty[] = L"qv.import";
constexpr UINT kShownMessage = WM_APP + 1;
constexpr UINT kFieldChosenMessage = WM_APP + 2;

enum class Kind { Group, Edit, Button, Progress, Label, CheckList };

struct ControlSpec {
    int id;
    const char* name;  // UTF-8
    Kind kind;
    int inGroup;  // the group box whose place the control's is relative to, or 0
    int x, y, width, height;
    const wchar_t* text;
    bool visible;
};

// The design places; inside a group box relative to it.
constexpr ControlSpec kControls[] = {
    {kWorkbookPath, "编辑框1", Kind::Edit, kWorkbookGroup, 5, 15, 395, 18, L"", true},
    {kChoose, "选择1", Kind::Button, kWorkbookGroup, 408, 13, 56, 21, L"选择", true},
    {kTablePath, "编辑框2", Kind::Edit, 0, 264, 0, 56, 18, L"", false},
    {kProgress, "进度条1", Kind::Progress, kProgressGroup, 5, 12, 459, 14, L"", true},
    {kStart, "开始", Kind::Button, 0, 104, 107, 90, 30, L"开始导入", true},
    {kQuit, "退出", Kind::Button, 0, 259, 107, 90, 30, L"退出", true},
    {kFieldsLabel, "透明标签1", Kind::Label, 0, 306, 148, 136, 16, L"数据库字段名称:", true},
    {kColumns, "选择列表框1", Kind::CheckList, kColumnsGroup, 4, 16, 188, 141, L"", true},
    {kCheckAll, "全选", Kind::Button, kColumnsGroup, 205, 39, 55, 21, L"全选", true},
    {kUncheckAll, "取消", Kind::Button, kColumnsGroup, 205, 74, 55, 21, L"取消", true},
    {kInvert, "反选", Kind::Button, 0, 213, 260, 55, 21, L"反选", true},
    {kFields, "选择列表框2", Kind::CheckList, 0, 280, 166, 195, 141, L"", true},
    // The group boxes last: they lie under the controls they frame.
    {kButtonsFrame, "分组框4", Kind::Group, kColumnsGroup, 196, 14, 72, 146, L"", true},
    {kWorkbookGroup, "分组框1", Kind::Group, 0, 8, 8, 472, 40, L"选择Execl数据：(请按模板项目填写)",
     true},
    {kProgressGroup, "分组框3", Kind::Group, 0, 8, 54, 472, 34, L"", true},
    {kColumnsGroup, "分组框2", Kind::Group, 0, 8, 151, 472, 162,
     L"选择要导入的列(注意要与右边的字段名相同) ", true},
};

// The design places leave the lists below the window's lower edge; the window is made tall
// enough to show every control, keeping the arrangement.
constexpr int kClientWidth = 488;
constexpr int kClientHeight = 322;

const ControlSpec* specOf(int id) {
    for (const ControlSpec& c : kControls)
        if (c.id == id) return &c;
    return nullptr;
}

}  // namespace

void ListViewCheckList::clear() {
    ListView_DeleteAllItems(list_);
}

void ListViewCheckList::addItem(std::string text, int32_t value) {
    std::wstring w = wide(text);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = count();
    item.pszText = w.data();
    item.lParam = value;
    const int at =
        static_cast<int>(SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    if (at >= 0) ListView_SetCheckState(list_, at, FALSE);
}

int32_t ListViewCheckList::count() const {
    return ListView_GetItemCount(list_);
}

std::string ListViewCheckList::itemText(int32_t i) const {
    if (i < 0 || i >= count()) return {};
    std::wstring buffer(1024, L'\0');
    LVITEMW item{};
    item.iSubItem = 0;
    item.pszText = buffer.data();
    item.cchTextMax = static_cast<int>(buffer.size());
    const auto n = SendMessageW(list_, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
    buffer.resize(static_cast<std::size_t>(n));
    return gbk(buffer);
}

int32_t ListViewCheckList::itemValue(int32_t i) const {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = i;
    if (!SendMessageW(list_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return 0;
    return static_cast<int32_t>(item.lParam);
}

bool ListViewCheckList::checked(int32_t i) const {
    return i >= 0 && i < count() && ListView_GetCheckState(list_, i) != 0;
}

void ListViewCheckList::setChecked(int32_t i, bool checked) {
    if (i >= 0 && i < count()) ListView_SetCheckState(list_, i, checked ? TRUE : FALSE);
}

int32_t ListViewCheckList::selected() const {
    return ListView_GetNextItem(list_, -1, LVNI_SELECTED);
}

void ImportDialog::run(Session& session, HWND owner) {
    ImportDialog dialog(session);
    // A template with no controls: the window creates its own, in pixels.
    const std::wstring title = L"导入学生名册";
    std::vector<WORD> t(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    auto* d = reinterpret_cast<DLGTEMPLATE*>(t.data());
    d->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    d->cx = 300;
    d->cy = 200;
    t.push_back(0);  // no menu
    t.push_back(0);  // the standard dialog class
    for (wchar_t c : title) t.push_back(static_cast<WORD>(c));
    t.push_back(0);
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<DLGTEMPLATE*>(t.data()),
                            owner, proc, reinterpret_cast<LPARAM>(&dialog));
}

ImportDialog* ImportDialog::of(HWND dialog) {
    return static_cast<ImportDialog*>(GetPropW(dialog, kProperty));
}

HWND ImportDialog::control(std::string_view name) const {
    for (const auto& [n, w] : names_)
        if (n == name) return w;
    return nullptr;
}

void ImportDialog::created(HWND dialog) {
    dialog_ = dialog;
    const UINT dpi = dpiOf(dialog);
    const double s = dpi / 96.0;
    auto px = [s](int v) { return static_cast<int>(std::lround(v * s)); };
    font_ = createChineseFont(9, dpi);
    HINSTANCE instance = GetModuleHandleW(nullptr);

    for (const ControlSpec& c : kControls) {
        int x = c.x, y = c.y;
        for (const ControlSpec* g = c.inGroup ? specOf(c.inGroup) : nullptr; g;
             g = g->inGroup ? specOf(g->inGroup) : nullptr) {
            x += g->x;
            y += g->y;
        }
        const wchar_t* cls = WC_BUTTONW;
        DWORD style = WS_CHILD | (c.visible ? WS_VISIBLE : 0);
        DWORD exStyle = 0;
        switch (c.kind) {
            case Kind::Group:
                // Under everything it frames, and never painting over it.
                style |= BS_GROUPBOX | WS_CLIPSIBLINGS;
                break;
            case Kind::Button:
                style |= WS_TABSTOP | BS_PUSHBUTTON;
                break;
            case Kind::Edit:
                cls = WC_EDITW;
                style |= WS_TABSTOP | ES_AUTOHSCROLL;
                exStyle = WS_EX_CLIENTEDGE;
                break;
            case Kind::Progress:
                cls = PROGRESS_CLASSW;
                style |= PBS_SMOOTH;
                break;
            case Kind::Label:
                cls = WC_STATICW;
                style |= SS_LEFT | SS_NOPREFIX;
                break;
            case Kind::CheckList:
                cls = WC_LISTVIEWW;
                style |= WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL |
                         LVS_SHOWSELALWAYS;
                exStyle = WS_EX_CLIENTEDGE;
                break;
        }
        HWND w = CreateWindowExW(
            exStyle, cls, c.text, style, px(x), px(y), px(c.width), px(c.height), dialog,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), instance, nullptr);
        SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        if (c.kind == Kind::Group)
            SetWindowPos(w, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        if (c.kind == Kind::CheckList) {
            ListView_SetExtendedListViewStyle(w, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
            RECT client;
            GetClientRect(w, &client);
            LVCOLUMNW column{};
            column.mask = LVCF_WIDTH;
            column.cx = client.right - GetSystemMetrics(SM_CXVSCROLL);
            SendMessageW(w, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
        }
        if (c.kind == Kind::Progress) SendMessageW(w, PBM_SETRANGE32, 0, 100);
        names_.emplace_back(c.name, w);
    }

    RECT frame{0, 0, px(kClientWidth), px(kClientHeight)};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
    // At its design place, 50, 50 on the screen.
    SetWindowPos(dialog, nullptr, px(50), px(50), frame.right - frame.left,
                 frame.bottom - frame.top, SWP_NOZORDER);

    workbookText_ = std::make_unique<WindowText>(control("编辑框1"));
    tableText_ = std::make_unique<WindowText>(control("编辑框2"));
    captionText_ = std::make_unique<WindowText>(control("分组框3"));
    columnList_ = std::make_unique<ListViewCheckList>(control("选择列表框1"));
    fieldList_ = std::make_unique<ListViewCheckList>(control("选择列表框2"));
    logic_ = std::make_unique<ImportWindow>(
        session_, ImportControls{*workbookText_, *tableText_, *captionText_, *columnList_,
                                 *fieldList_, *static_cast<ImportWindowControls*>(this)});
    logic_->created();
}

bool ImportDialog::command(int id, int code) {
    if (!logic_) return false;
    if (id == kTablePath) {
        if (code == EN_CHANGE) logic_->tablePathChanged();
        return true;
    }
    if (code != BN_CLICKED) return false;
    switch (id) {
        case kChoose:
            logic_->chooseWorkbook();
            return true;
        case kCheckAll:
            logic_->checkAll();
            return true;
        case kUncheckAll:
            logic_->uncheckAll();
            return true;
        case kInvert:
            logic_->invertChecks();
            return true;
        case kStart:
            logic_->startImport();
            return true;
        case kQuit:
        case IDCANCEL:  // Esc and the close box quit as 退出 does
            EndDialog(dialog_, IDCANCEL);
            return true;
        default:
            return false;
    }
}

INT_PTR CALLBACK ImportDialog::proc(HWND dialog, UINT message, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<ImportDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            SetWindowLongPtrW(dialog, DWLP_USER, lp);
            SetPropW(dialog, kProperty, reinterpret_cast<HANDLE>(lp));
            reinterpret_cast<ImportDialog*>(lp)->created(dialog);
            PostMessageW(dialog, kShownMessage, 0, 0);
            return TRUE;
        case kShownMessage:
            // The dialog's loop shows the window once the queue is empty; whoever watches
            // for the dialog sees it shown.
            ShowWindow(dialog, SW_SHOWNORMAL);
            if (onDialogShown) onDialogShown(dialog);
            return TRUE;
        case kFieldChosenMessage:
            if (self && self->logic_) self->logic_->fieldChosen();
            return TRUE;
        case WM_COMMAND:
            return self && self->command(LOWORD(wp), HIWORD(wp));
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lp);
            if (self && header->code == LVN_ITEMCHANGED &&
                header->hwndFrom == self->control("选择列表框2")) {
                const auto* change = reinterpret_cast<const NMLISTVIEW*>(lp);
                // Posted: the field listing empties the very list whose selection changed.
                if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED) &&
                    !(change->uOldState & LVIS_SELECTED))
                    PostMessageW(dialog, kFieldChosenMessage, 0, 0);
            }
            return FALSE;
        }
        case WM_CTLCOLORSTATIC:
            if (self && reinterpret_cast<HWND>(lp) == self->control("透明标签1")) {
                SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
                return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
            }
            return FALSE;
        case WM_DESTROY:
            RemovePropW(dialog, kProperty);
            if (self && self->font_) {
                DeleteObject(self->font_);
                self->font_ = nullptr;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

void ImportDialog::setProgressVisible(bool visible) {
    ShowWindow(control("进度条1"), visible ? SW_SHOWNA : SW_HIDE);
}

void ImportDialog::setProgressBlocks() {
    HWND bar = control("进度条1");
    SetWindowLongPtrW(bar, GWL_STYLE, GetWindowLongPtrW(bar, GWL_STYLE) & ~LONG_PTR(PBS_SMOOTH));
    InvalidateRect(bar, nullptr, TRUE);
}

void ImportDialog::setProgress(int32_t position) {
    HWND bar = control("进度条1");
    SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
    UpdateWindow(bar);
}

void ImportDialog::setStartEnabled(bool enabled) {
    EnableWindow(control("开始"), enabled ? TRUE : FALSE);
}

void ImportDialog::pause(int milliseconds) {
    // The animation holds the window, as the import before it did: no click starts anything.
    // Paint messages still run, so the bar and caption show their progress.
    const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
    for (;;) {
        MSG m;
        while (PeekMessageW(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&m);
        const ULONGLONG now = GetTickCount64();
        if (now >= until) break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(until - now), QS_PAINT);
    }
}

void ImportDialog::closeWindow() {
    EndDialog(dialog_, IDOK);
}

}  // namespace qv::win
