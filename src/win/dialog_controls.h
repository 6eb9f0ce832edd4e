// The small modal windows (input box, pins, balancing): an empty dialog template, their
// controls made from a list of places at 96 dpi, and their place over the owner.
#pragma once

#include <windows.h>

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::win {

// A modal dialog template with no controls (the dialogs create theirs in pixels); cx and cy
// in dialog units, until the dialog sizes itself.
std::vector<WORD> emptyDialogTemplate(const std::wstring& title, short cx, short cy);

enum class DialogControlKind {
    Label,
    List,
    Edit,
    NumberEdit,
    Button,
    Check,
    Spin,
    Progress,
    Result
};

struct DialogControl {
    int id;
    const char* name;  // UTF-8, for finding it again
    DialogControlKind kind;
    int x, y, width, height;  // client pixels at 96 dpi
    std::string_view text;    // GBK
};

using NamedControls = std::vector<std::pair<std::string, HWND>>;

// Makes the controls at their places times the dialog's dpi, in `font`.
NamedControls createDialogControls(HWND dialog, std::span<const DialogControl> controls,
                                   HFONT font);

// The control of that name, or null.
HWND findControl(const NamedControls& controls, std::string_view name);

// Gives the dialog a client area of width x height (96-dpi pixels times its dpi) and puts it
// over the middle of its owner (or of the screen).
void placeOverOwner(HWND dialog, int width, int height);

}  // namespace qv::win
