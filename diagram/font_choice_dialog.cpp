// The font chooser keeps no font of its own: the sample holds the one reference it shows,
// and the choice leaves only as the last chosen font.
#include "diagram/font_choice_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "diagram/groups.h"
#include "diagram/qel_view.h"
#include "diagram/symbol.h"
#include "diagram/text_symbol.h"
#include "foundation/application.h"
#include "foundation/list_controls.h"
#include "foundation/modal_dialogs.h"
#include "foundation/three_d_look.h"
#include "resources/diagram_dialogs_ids.h"

namespace {

// Limit handed to the list box calls for a face name. The local buffers are one char longer, which
// leaves room for the terminator.
constexpr int kFaceChars = 32;
constexpr int kSizeChars = 10;
constexpr int kListSizeChars = 8;
constexpr char kSampleText[] = "ABC abc";
constexpr DWORD kWhite = 0xFFFFFF;

// Read by the dialog's initialisation only: one chooser at a time.
const FontDescriptor* gStartFont = nullptr;

DWORD StyleFromChecks(HWND dialog) {
    if (IsDlgButtonChecked(dialog, IDC_FONT_REGULAR))
        return FONT_STYLE_REGULAR;
    DWORD style = 0;
    const struct {
        int id;
        DWORD bit;
    } boxes[] = {{IDC_FONT_BOLD, FONT_STYLE_BOLD},
                 {IDC_FONT_ITALIC, FONT_STYLE_ITALIC},
                 {IDC_FONT_UNDERLINE, FONT_STYLE_UNDERLINE},
                 {IDC_FONT_STRIKEOUT, FONT_STYLE_STRIKEOUT}};
    for (const auto& box : boxes)
        if (IsDlgButtonChecked(dialog, box.id))
            style |= box.bit;
    return style;
}

// The regular path returns without touching the other four boxes, so it counts on them being
// clear, as they are in a freshly opened dialog.
void CheckStyle(HWND dialog, DWORD style) {
    if ((style & FONT_STYLE_REGULAR) != 0 || style == 0) {
        CheckDlgButton(dialog, IDC_FONT_REGULAR, BST_CHECKED);
        return;
    }
    CheckDlgButton(dialog, IDC_FONT_BOLD, (style & FONT_STYLE_BOLD) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_FONT_ITALIC, (style & FONT_STYLE_ITALIC) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_FONT_UNDERLINE, (style & FONT_STYLE_UNDERLINE) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_FONT_STRIKEOUT, (style & FONT_STYLE_STRIKEOUT) ? BST_CHECKED : BST_UNCHECKED);
}

// SetUpFontSample adds the text as the graph's one child, so the first child after a rewind is the
// text. Null when the view or its graph is not there, which lets the callers stop quietly.
SymbolInstance* SampleText(ViewData* view) {
    if (view == nullptr || view->graph == nullptr)
        return nullptr;
    RewindSymbolChildren(view->graph);
    return NextSymbolChild(view->graph);
}

// The sample's block holds one reference to the font it shows.
void SetSampleFont(SymbolInstance* text, HFONT font) {
    // Showing the same font again returns early, so its reference count does not move. Otherwise
    // the new font is referenced before the old one is released.
    TextBlock* block = GetSymbolTextBlock(text);
    if (block == nullptr || font == nullptr || block->font == font)
        return;
    AddFontReference(font);
    if (block->font != nullptr)
        ReleaseFont(block->font);
    block->font = font;
}

// The order matters: the size list depends on the face, and UpdateFontSample reads the selected
// face, the size field and the style boxes, so it comes last, once the sample's graph exists.
BOOL OnFontChoiceInit(HWND dialog) {
    FillFontFaceList(dialog, IDC_FONT_FACES);
    char face[kFaceChars + 1] = {};
    char size[kSizeChars + 1] = {};
    if (gStartFont != nullptr) {
        // The precision stops the copy after 32 chars, even if the descriptor's face fills its
        // array without a terminator.
        std::snprintf(face, sizeof face, "%.*s", kFaceChars, gStartFont->face);
        FillFontSizeList(dialog, IDC_FONT_SIZES, face);
        // A size below 1 leaves the text empty: no size is selected, the field stays blank and no
        // font is set on the sample. A zeroed descriptor, as ChooseFontForHandle passes for a font
        // it cannot describe, ends here with Regular checked and no face selected.
        if (gStartFont->size >= 1)
            std::snprintf(size, sizeof size, "%d", static_cast<int>(gStartFont->size));
        CheckStyle(dialog, gStartFont->style);
    } else {
        ListBoxGetItemText(dialog, IDC_FONT_FACES, 0, face, kFaceChars);
        FillFontSizeList(dialog, IDC_FONT_SIZES, face);
        ListBoxGetItemText(dialog, IDC_FONT_SIZES, 0, size, kSizeChars);
        CheckDlgButton(dialog, IDC_FONT_REGULAR, BST_CHECKED);
    }
    if (face[0] != '\0')
        ListBoxSelectPrefix(dialog, IDC_FONT_FACES, face);
    if (size[0] != '\0')
        ListBoxSelectPrefix(dialog, IDC_FONT_SIZES, size);
    // The field, not the list, is what OK and the sample read, so a starting size missing from the
    // list still counts.
    SetDlgItemText(dialog, IDC_FONT_SIZE, size);
    SetUpFontSample(dialog, IDC_FONT_SAMPLE);
    UpdateFontSample(dialog, IDC_FONT_SAMPLE);
    return TRUE;
}

// Without a selected face or a usable size the dialog simply stays open and nothing is stored.
void OnFontChoiceOk(HWND dialog) {
    FontDescriptor chosen{};
    if (ListBoxGetSelText(dialog, IDC_FONT_FACES, chosen.face, kFaceChars) <= 0 || chosen.face[0] == '\0')
        return;
    BOOL number = FALSE;
    const UINT size = GetDlgItemInt(dialog, IDC_FONT_SIZE, &number, FALSE);
    // Accepts 1 to 32767. Text that is not a number clears the flag, and 32768 is refused.
    if (!number || size == 0 || size >= 32768)
        return;
    chosen.size = static_cast<LONG>(size);
    chosen.style = StyleFromChecks(dialog);
    // Stored before the dialog ends, because the caller fetches the choice as soon as it sees the
    // result 1.
    tq::SetLastChosenFont(chosen);
    DeleteFontSample(dialog, IDC_FONT_SAMPLE);
    EndDialog(dialog, 1);
}

// Refilling the sizes loses the list's selection, so the size in the field is looked up again. If
// the new face does not list it, the field keeps its value and the sample still uses it.
void OnFaceChanged(HWND dialog) {
    char face[kFaceChars + 1] = {};
    ListBoxGetSelText(dialog, IDC_FONT_FACES, face, kFaceChars);
    FillFontSizeList(dialog, IDC_FONT_SIZES, face);
    char size[kSizeChars + 1] = {};
    if (GetDlgItemText(dialog, IDC_FONT_SIZE, size, sizeof size) > 0)
        ListBoxSelectPrefix(dialog, IDC_FONT_SIZES, size);
    UpdateFontSample(dialog, IDC_FONT_SAMPLE);
}

// The chosen size is copied to the field first, since UpdateFontSample takes the size from there.
void OnSizeChanged(HWND dialog) {
    char size[kListSizeChars + 1] = {};
    ListBoxGetSelText(dialog, IDC_FONT_SIZES, size, kListSizeChars);
    SetDlgItemText(dialog, IDC_FONT_SIZE, size);
    UpdateFontSample(dialog, IDC_FONT_SAMPLE);
}

// Regular stands alone: checking it clears the others, checking another clears it.
void OnStyleClicked(HWND dialog, int id) {
    // The box is flipped here by hand, so the controls must not be of the automatic kind, which
    // would flip a second time.
    const bool wasChecked = IsDlgButtonChecked(dialog, id) == BST_CHECKED;
    CheckDlgButton(dialog, id, wasChecked ? BST_UNCHECKED : BST_CHECKED);
    if (id == IDC_FONT_REGULAR) {
        // The loop needs the ids from IDC_FONT_BOLD to IDC_FONT_STRIKEOUT to be consecutive. With
        // Bold and Italic on, a click on Regular clears both; a later click on Bold turns Regular
        // off again.
        if (!wasChecked)
            for (int other = IDC_FONT_BOLD; other <= IDC_FONT_STRIKEOUT; ++other)
                CheckDlgButton(dialog, other, BST_UNCHECKED);
    } else if (IsDlgButtonChecked(dialog, IDC_FONT_REGULAR)) {
        CheckDlgButton(dialog, IDC_FONT_REGULAR, BST_UNCHECKED);
    }
    UpdateFontSample(dialog, IDC_FONT_SAMPLE);
}

BOOL OnFontChoiceCommand(HWND dialog, WORD id, WORD code) {
    switch (id) {
        case IDOK:
            OnFontChoiceOk(dialog);
            return TRUE;
        case IDCANCEL:
            DeleteFontSample(dialog, IDC_FONT_SAMPLE);
            EndDialog(dialog, 0);
            return TRUE;
        case IDC_FONT_FACES:
            if (code == LBN_SELCHANGE)
                OnFaceChanged(dialog);
            return TRUE;
        case IDC_FONT_SIZES:
            if (code == LBN_SELCHANGE)
                OnSizeChanged(dialog);
            return TRUE;
        case IDC_FONT_REGULAR:
        case IDC_FONT_BOLD:
        case IDC_FONT_ITALIC:
        case IDC_FONT_UNDERLINE:
        case IDC_FONT_STRIKEOUT:
            OnStyleClicked(dialog, id);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

INT_PTR OpenFontChoiceDialog(HWND owner, const FontDescriptor* descriptor) {
    // The dialog holds a view control for the sample, so its window class must exist before the
    // dialog is created.
    if (!RegisterViewClass(GetAppInstance()))
        return 0;
    gStartFont = descriptor;
    const INT_PTR result = RunModalDialog(owner, FontChoiceDialogProc, IDD_FONT_CHOICE);
    // The modal call returns only after the dialog has closed, so the caller's descriptor needs to
    // live no longer than this call.
    gStartFont = nullptr;
    // Anything but 1, a failure to open the dialog included, is reported as 0.
    return result == 1 ? 1 : 0;
}

INT_PTR CALLBACK FontChoiceDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered))
        return filtered;
    switch (msg) {
        case WM_INITDIALOG:
            return OnFontChoiceInit(dialog);
        case WM_COMMAND:
            return OnFontChoiceCommand(dialog, LOWORD(wParam), HIWORD(wParam));
        // After OK or Cancel the view's graph is already null and this second call does nothing.
        case WM_DESTROY:
            // Closed some other way than OK or Cancel: the sample still goes.
            DeleteFontSample(dialog, IDC_FONT_SAMPLE);
            return FALSE;
        default:
            return FALSE;
    }
}

BOOL ChooseFontForHandle(HWND owner, HFONT* font, BOOL releaseOld) {
    if (font == nullptr)
        return FALSE;
    FontDescriptor start{};
    if (!DescribeFont(*font, &start))
        start = FontDescriptor{};
    if (OpenFontChoiceDialog(owner, &start) != 1)
        return FALSE;
    FontDescriptor chosen{};
    GetLastChosenFont(&chosen);
    HFONT result = AcquireFont(&chosen);
    // Choosing the same face, size and style can give back the same handle. That counts as no
    // change, so no reference is added or released.
    if (result == nullptr || result == *font)
        return FALSE;
    AddFontReference(result);
    if (releaseOld && *font != nullptr)
        ReleaseFont(*font);
    *font = result;
    return TRUE;
}

// Appends without clearing, unlike FillFontSizeList, so it expects an empty list.
void FillFontFaceList(HWND dialog, int listId) {
    const FontFaceList* faces = GetActiveFontList();
    if (faces == nullptr)
        return;
    for (const FontFaceRecord& face : *faces)
        ListBoxAddString(dialog, listId, face.face);
}

void FillFontSizeList(HWND dialog, int listId, LPCSTR face) {
    FontFaceRecord record{};
    if (face == nullptr || !FindFontFace(face, &record) || record.sizes.empty())
        return;
    HWND list = GetDlgItem(dialog, listId);
    // Drawing is held back while the list is emptied and refilled, and must be switched on again
    // afterwards or the list would stay unpainted.
    SendMessage(list, WM_SETREDRAW, FALSE, 0);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (LONG size : record.sizes) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", static_cast<int>(size));
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    SendMessage(list, WM_SETREDRAW, TRUE, 0);
}

void RefillFontSizeList(HWND dialog, int faceListId, int sizeListId) {
    char face[kFaceChars + 1] = {};
    ListBoxGetSelText(dialog, faceListId, face, kFaceChars);
    FillFontSizeList(dialog, sizeListId, face);
}

void SetUpFontSample(HWND dialog, int viewId) {
    ViewData* view = GetViewData(GetDlgItem(dialog, viewId));
    if (view == nullptr)
        return;
    view->graph = CreateGraph(0);
    if (view->graph == nullptr)
        return;
    SetViewBackgroundColor(view, kWhite, 0);
    // Grown by its own size on every side, the rectangle keeps the text centred in the window
    // whatever the window's extent.
    const LogRect shown = view->viewPort.logicalWindow;
    // The logical window may run in either direction on each axis, hence absolute extents here and
    // min and max below.
    const LONG width = GetAbsoluteValue(shown.x2 - shown.x1), height = GetAbsoluteValue(shown.y2 - shown.y1);
    LogRect area{};
    // For a window of 0..100 by 0..40 the area becomes -100..200 by -40..80, whose centre is still
    // 50, 20.
    SetLogRect(&area, std::min(shown.x1, shown.x2) - width, std::min(shown.y1, shown.y2) - height,
               std::max(shown.x1, shown.x2) + width, std::max(shown.y1, shown.y2) + height);
    // Created without a font; the first successful UpdateFontSample gives it one.
    if (SymbolInstance* text = CreateTextSymbol(&area, kSampleText, nullptr, TEXT_FLAGS_CENTERED))
        AddGroupChild(view->graph, text);
}

// Each early return leaves the last good sample on screen, for instance while the size field is
// empty.
void UpdateFontSample(HWND dialog, int viewId) {
    FontDescriptor shown{};
    char size[kSizeChars + 1] = {};
    if (ListBoxGetSelText(dialog, IDC_FONT_FACES, shown.face, kFaceChars) <= 0 || shown.face[0] == '\0')
        return;
    if (GetDlgItemText(dialog, IDC_FONT_SIZE, size, sizeof size) <= 0)
        return;
    shown.size = std::strtol(size, nullptr, 10);
    // strtol skips leading blanks and takes a sign, so the first char must be a digit: "+12" is
    // refused, "12" passes, "0" fails the lower limit.
    if (size[0] < '0' || size[0] > '9' || shown.size < 1)
        return;
    shown.style = StyleFromChecks(dialog);
    ViewData* view = GetViewData(GetDlgItem(dialog, viewId));
    SymbolInstance* text = SampleText(view);
    if (text == nullptr)
        return;
    // A null from AcquireFont leaves the former font in place.
    SetSampleFont(text, AcquireFont(&shown));
    InvalidateView(view);
}

// The text is reached through the graph, so it goes first. Clearing the pointer at the end makes
// repeated calls harmless.
void DeleteFontSample(HWND dialog, int viewId) {
    ViewData* view = GetViewData(GetDlgItem(dialog, viewId));
    if (view == nullptr || view->graph == nullptr)
        return;
    if (SymbolInstance* text = SampleText(view))
        DeleteSymbol(text);
    FreeGraph(view->graph);
    view->graph = nullptr;
}
