/*
 * Shows how an object in a model file differs from the same object in the dictionary.
 * ShowObjectDifferences obtains one row for each side, and FillComparisonList turns every column
 * of them into a list row with both values and a difference mark. Zooming takes the list index as
 * the column number and opens a second dialog with the longer text of that attribute. Both dialogs
 * read the shared static State, whose row pointers are good only while ShowObjectDifferences is
 * running.
 */
#include "shell/object_differences.h"

#include <cstdio>
#include <string>

#include "dictionary_db/cursor.h"
#include "foundation/modal_dialogs.h"
#include "foundation/name_code_fields.h"
#include "foundation/records/record_lists.h"
#include "foundation/three_d_look.h"
#include "platform/kernel/memory.h"
#include "platform/windows.h"
#include "repository/object_designation.h"
#include "resources/repository_ids.h"
#include "resources/run_dialogs_ids.h"

namespace {

// The list shows at most this many characters of a value; text and long text cells can be zoomed
// for more.
constexpr int kShownChars = 79;

// The list's column numbers; kListColumns comes last so that it equals their count.
enum ListColumn { kAttribute, kFileValue, kDictionaryValue, kDiffers, kListColumns };

// The open dialogs' inputs: the object's two rows and name, and the zoomed values.
struct ObjectDifferencesState {
    // Both rows are borrowed from the ComparisonRows object in ShowObjectDifferences and must not
    // be freed through these pointers.
    const TableRecord* file = nullptr;
    const TableRecord* dictionary = nullptr;
    std::string designation;
    std::string zoomAttribute;
    std::string zoomFile;
    std::string zoomDictionary;
};
ObjectDifferencesState& State() {
    static ObjectDifferencesState state;
    return state;
}

std::string TruthWord(bool on) {
    char text[32] = "";
    LoadString(GetModuleHandle(nullptr), on ? IDS_CELL_TRUE : IDS_CELL_FALSE, text, sizeof text);
    return text;
}

// Returns a copy, so the memory is unlocked again before the caller uses the text. A missing
// handle or a failed lock gives an empty text.
std::string LongText(const TableRecord* row, int column) {
    HGLOBAL handle = tq::GetRecordCellHandle(row, column);
    if (handle == nullptr) {
        return {};
    }
    std::string text;
    if (const auto* p = static_cast<const char*>(GlobalLock(handle))) {
        text = p;
        GlobalUnlock(handle);
    }
    return text;
}

// A multi-line field breaks lines at CR LF only.
std::string WithCrLf(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a line feed without a carriage return before it gets one: "a\nb" becomes "a\r\nb",
        // while "a\r\nb" stays unchanged.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            out += '\r';
        }
        out += text[i];
    }
    return out;
}

int ColumnType(const TableRecord* row, int column) {
    const ColumnDef* def = row != nullptr ? GetTableColumn(row->table, column) : nullptr;
    return def != nullptr ? def->type : 0;
}

RecordTable* CreateListTable() {
    ColumnDef defs[kListColumns];
    InitColumnDefEntry(defs, kAttribute, "Attributes", CELL_TEXT, 30);
    InitColumnDefEntry(defs, kFileValue, "In the file", CELL_TEXT, kShownChars);
    InitColumnDefEntry(defs, kDictionaryValue, "In the dictionary", CELL_TEXT, kShownChars);
    InitColumnDefEntry(defs, kDiffers, "Diff.", CELL_BOOL, 0);
    const int widths[kListColumns] = {58, 102, 102, 8};
    for (int i = 0; i < kListColumns; ++i) {
        // The width is not among the InitColumnDefEntry arguments used above, so it is set
        // separately; the widths follow the order of ListColumn.
        defs[i].listWidth = widths[i];
    }
    return CreateRecordTable(defs, kListColumns);
}

void Zoom(HWND dialog) {
    const int index = static_cast<int>(SendDlgItemMessage(dialog, IDC_DIFF_LIST, LB_GETCURSEL, 0, 0));
    if (index < 0) {
        return;
    }
    // The list index serves directly as the column number of the compared rows. That holds because
    // FillComparisonList adds one row per column, in column order and without leaving any out;
    // skipping or sorting rows would zoom the wrong attribute.
    ShowCellDifference(dialog, State().designation.c_str(), State().file, State().dictionary, index);
}

bool OpenObjectDialog(HWND dialog) {
    SetWindowText(dialog, State().designation.c_str());
    RecordTable* table = CreateListTable();
    if (table == nullptr) {
        return false;
    }
    FillComparisonList(dialog, table);
    // Until the control has taken the table it still belongs to this function, which therefore
    // destroys it when attaching fails.
    if (!AttachTableToListControl(dialog, IDC_DIFF_LIST, table)) {
        DestroyRecordTable(table);
        return false;
    }
    SendDlgItemMessage(dialog, IDC_DIFF_LIST, LB_SETCURSEL, 0, 0);
    SetFocus(GetDlgItem(dialog, IDC_DIFF_LIST));
    return true;
}

INT_PTR OnObjectCommand(HWND dialog, WPARAM wParam) {
    switch (LOWORD(wParam)) {
        case IDC_DIFF_LIST:
            if (HIWORD(wParam) == LBN_DBLCLK) {
                Zoom(dialog);
            }
            return TRUE;
        case IDC_DIFF_ZOOM:
            Zoom(dialog);
            return TRUE;
        case IDOK:
        case IDCANCEL:
            // The table is destroyed while the list control still exists, since it is found
            // through the control.
            DestroyControlRecordTable(dialog, IDC_DIFF_LIST);
            EndDialog(dialog, 1);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

INT_PTR CALLBACK ObjectDifferencesDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    const tq::EndReadsOnReturn endReads(dialog);
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered)) {
        return filtered;
    }
    // The list box is owner-drawn, so its drawing messages are offered to the list code before the
    // switch.
    if (HandleListBoxOwnerDraw(dialog, msg, wParam, lParam)) {
        return TRUE;
    }
    switch (msg) {
        case WM_INITDIALOG:
            if (!OpenObjectDialog(dialog)) {
                EndDialog(dialog, 0);
            }
            // FALSE tells Windows to leave the focus alone, since OpenObjectDialog has already put
            // it on the list.
            return FALSE;
        case WM_COMMAND:
            return OnObjectCommand(dialog, wParam);
        default:
            return FALSE;
    }
}

// Serves both the text and the long text dialog, so the two templates must use the same control
// ids.
INT_PTR CALLBACK CellDifferenceDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    const tq::EndReadsOnReturn endReads(dialog);
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered)) {
        return filtered;
    }
    switch (msg) {
        case WM_INITDIALOG:
            // The texts have to be in the state before the dialog opens; without an object name or
            // an attribute name it closes at once with 0.
            if (State().designation.empty() || State().zoomAttribute.empty()) {
                EndDialog(dialog, 0);
                return TRUE;
            }
            SetDlgItemText(dialog, IDC_ZOOM_OBJECT, State().designation.c_str());
            SetDlgItemText(dialog, IDC_ZOOM_ATTRIBUTE, State().zoomAttribute.c_str());
            SetDlgItemText(dialog, IDC_ZOOM_FILE, State().zoomFile.c_str());
            SetDlgItemText(dialog, IDC_ZOOM_DICTIONARY, State().zoomDictionary.c_str());
            SetFocus(GetDlgItem(dialog, IDC_ZOOM_FILE));
            return FALSE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, 1);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

// Writes one value as display text, by the type of its source column. It answers 0 and leaves the
// list cell untouched for a missing row or a type without a case here.
int SetComparisonCell(TableRecord* listRow, int listColumn, const TableRecord* source, int sourceColumn) {
    if (listRow == nullptr || source == nullptr) {
        return 0;
    }
    std::string text;
    switch (ColumnType(source, sourceColumn)) {
        case CELL_TEXT: {
            char buffer[kShownChars + 1] = "";
            FormatRecordCell(source, sourceColumn, buffer, kShownChars);
            text = buffer;
            break;
        }
        case CELL_LONG: {
            LONG value = 0;
            GetRecordCellRaw(source, sourceColumn, &value, sizeof value);
            text = std::to_string(value);
            break;
        }
        case CELL_BOOL: {
            int flag = 0;
            TestRecordCellBool(source, sourceColumn, &flag);
            text = TruthWord(flag != 0);
            break;
        }
        case CELL_LONGTEXT:
            // Cut to 79 characters first, then the control characters 1 to 31 become '*', because
            // a list cell is a single line: "a\r\nb" shows as "a**b".
            text = LongText(source, sourceColumn).substr(0, kShownChars);
            for (char& c : text) {
                if (c >= 1 && c <= 31) {
                    c = '*';
                }
            }
            break;
        default:
            return 0;
    }
    return SetRecordCellFromText(listRow, listColumn, text.c_str());
}

int FillComparisonList(HWND, RecordTable* listTable) {
    if (listTable == nullptr || State().file == nullptr) {
        return 0;
    }
    const RecordTable* compared = State().file->table;
    // The file row's table sets the columns, and the same numbers are used on the dictionary row,
    // so both rows must have the same layout.
    const int count = CountTableColumns(compared);
    for (int column = 0; column < count; ++column) {
        TableRecord* row = NewTableRecord(listTable);
        if (row == nullptr) {
            return 0;
        }
        SetRecordCellFromText(row, kAttribute, GetTableColumn(compared, column)->name);
        SetComparisonCell(row, kFileValue, State().file, column);
        SetComparisonCell(row, kDictionaryValue, State().dictionary, column);
        // The mark is worked out from the two source rows, not from the list texts, which are cut
        // at 79 characters.
        SetRecordCellBool(row, kDiffers, CellsDiffer(State().file, State().dictionary, column) != 0);
        AppendTableRow(listTable, row);
    }
    return 1;
}

int ShowCellDifference(HWND window, const char* designation, const TableRecord* fileRow,
                       const TableRecord* dictionaryRow, int column) {
    // Zooming needs both sides, whereas the list itself needs only the file row.
    if (fileRow == nullptr || dictionaryRow == nullptr || designation == nullptr) {
        return 0;
    }
    const ColumnDef* def = GetTableColumn(fileRow->table, column);
    if (def == nullptr) {
        return 0;
    }
    // Called from Zoom, designation points into this same string; std::string copes with being
    // assigned its own text.
    State().designation = designation;
    State().zoomAttribute = def->name;
    if (def->type == CELL_TEXT) {
        // One character more than the column's size leaves room for the terminator: a size of 30
        // gives 31 zeroed characters. Assigning through c_str() below then drops the unused rest.
        std::string file(static_cast<size_t>(def->byteSize) + 1, '\0');
        std::string dictionary(file.size(), '\0');
        FormatRecordCell(fileRow, column, file.data(), def->byteSize);
        FormatRecordCell(dictionaryRow, column, dictionary.data(), def->byteSize);
        State().zoomFile = file.c_str();
        State().zoomDictionary = dictionary.c_str();
        return ShowTextDifference(window);
    }
    if (def->type == CELL_LONGTEXT) {
        State().zoomFile = WithCrLf(LongText(fileRow, column));
        State().zoomDictionary = WithCrLf(LongText(dictionaryRow, column));
        // With no text on either side there is nothing to zoom, so no dialog opens.
        if (State().zoomFile.empty() && State().zoomDictionary.empty()) {
            return 0;
        }
        return ShowLongTextDifference(window);
    }
    // Numbers and truth values have no zoom, as the list already shows them whole.
    return 0;
}

int ShowTextDifference(HWND window) {
    return static_cast<int>(RunModalDialog(window, CellDifferenceDialogProc, IDD_TEXT_DIFFERENCE));
}

int ShowLongTextDifference(HWND window) {
    return static_cast<int>(RunModalDialog(window, CellDifferenceDialogProc, IDD_LONG_TEXT_DIFFERENCE));
}

int ShowObjectDifferences(HWND window, const ComparisonContext* context) {
    if (context == nullptr || context->object == nullptr) {
        return 0;
    }
    // This local owns the rows the dialog reads, so it has to stay in scope until the modal dialog
    // has returned.
    tq::ComparisonRows rows(window, *context);
    if (!rows.Filled()) {
        return 0;
    }
    char designation[kDesignationChars] = "";
    if (!DescribeObject(context->object, designation, sizeof designation, &context->parents, nullptr)) {
        return 0;
    }
    // Starts from an empty state so that zoom texts from an earlier object cannot show up.
    State() = ObjectDifferencesState{};
    State().file = rows.file();
    State().dictionary = rows.dictionary();
    State().designation = designation;
    const int result =
        static_cast<int>(RunModalDialog(window, ObjectDifferencesDialogProc, IDD_OBJECT_DIFFERENCES));
    // Cleared before rows is destroyed at the end of the function, so the state does not keep
    // pointers to freed rows.
    State() = ObjectDifferencesState{};
    return result;
}

int DisplayObjectDifferences(HWND dialog, void* argument) {
    // The untyped argument must point to a ComparisonContext; nothing checks that, though null is
    // accepted and gives 0.
    return ShowObjectDifferences(dialog, static_cast<const ComparisonContext*>(argument));
}
