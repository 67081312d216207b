#include "repository/graphic_resources.h"

#include <cstdint>

#include "dictionary_db/db_connection.h"
#include "dictionary_db/sequences.h"
#include "foundation/status_bar.h"
#include "repository/db_statement.h"
#include "resources/repository_ids.h"

using tq::Statement;

namespace {

// Face names are stored at 32 characters whatever the record holds.
constexpr long kFaceChars = 32;

// The three descriptor values of a font, pen or brush, in the order of its statements.
struct Descriptor {
    std::int32_t first;
    std::int32_t second;
    std::int32_t third;
};

// Binds the face name (fonts only) or nothing, then the three values and the model.
bool BindFind(DbCursor c, const char* face, Descriptor* d, std::int32_t* model) {
    int n = 1;
    if (face != nullptr) {
        if (!BindParamString(c, n++, face, kFaceChars)) {
            return false;
        }
    }
    bool ok = true;
    if (face == nullptr) {
        ok = BindParamLong(c, n++, &d->first);
    }
    return ok && BindParamLong(c, n++, &d->second) && BindParamLong(c, n++, &d->third) &&
           BindParamLong(c, n, model);
}

// For fonts `d->first` is unused: the face name takes its place.
int FindOrInsert(HWND hwnd, UINT findId, UINT insertId, ModelFileHeader* model, const char* face,
                 Descriptor d, LONG* id) {
    std::int32_t modelId = model->id;
    std::int32_t found = 0;
    {
        Statement find(hwnd, findId);
        DbCursor c = find.get();
        if (!(find && BindFind(c, face, &d, &modelId) && ExecuteCursor(hwnd, c) &&
              BindColumnLong(c, 1, &found))) {
            return 0;
        }
        if (FetchCursor(hwnd, c)) {
            *id = found;
            return 1;
        }
        if (GetLastDbStatus() != 1) {
            return 0;
        }
    }
    std::int32_t newId = NextSequenceId(hwnd, "RSRC");
    if (newId == 0) {
        return 0;
    }
    Statement insert(hwnd, insertId);
    DbCursor c = insert.get();
    bool ok = insert && BindParamLong(c, 1, &newId) && BindParamLong(c, 2, &modelId);
    if (face != nullptr) {
        ok = ok && BindParamString(c, 3, face, kFaceChars);
    } else {
        ok = ok && BindParamLong(c, 3, &d.first);
    }
    if (!(ok && BindParamLong(c, 4, &d.second) && BindParamLong(c, 5, &d.third) && ExecuteCursor(hwnd, c))) {
        return 0;
    }
    *id = newId;
    return 1;
}

}  // namespace

int FindOrInsertFont(HWND hwnd, RunContext* run, ModelFileHeader* model, FontRecord* font) {
    if (run == nullptr || model == nullptr || font == nullptr) {
        return 0;
    }
    char face[kFaceChars + 1];
    CopyStringN(face, font->desc.face, kFaceChars);
    Descriptor d{0, static_cast<std::int32_t>(font->desc.size), static_cast<std::int32_t>(font->desc.style)};
    return FindOrInsert(hwnd, IDS_SQL_FONT_FIND, IDS_SQL_FONT_INSERT, model, face, d, &font->id);
}

int FindOrInsertPen(HWND hwnd, RunContext* run, ModelFileHeader* model, PenRecord* pen) {
    if (run == nullptr || model == nullptr || pen == nullptr) {
        return 0;
    }
    Descriptor d{static_cast<std::int32_t>(pen->color), static_cast<std::int32_t>(pen->style),
                 static_cast<std::int32_t>(pen->width)};
    return FindOrInsert(hwnd, IDS_SQL_PENS_FIND, IDS_SQL_PENS_INSERT, model, nullptr, d, &pen->id);
}

int FindOrInsertBrush(HWND hwnd, RunContext* run, ModelFileHeader* model, BrushRecord* brush) {
    if (run == nullptr || model == nullptr || brush == nullptr) {
        return 0;
    }
    Descriptor d{static_cast<std::int32_t>(brush->color), static_cast<std::int32_t>(brush->style),
                 static_cast<std::int32_t>(brush->hatch)};
    return FindOrInsert(hwnd, IDS_SQL_BRSH_FIND, IDS_SQL_BRSH_INSERT, model, nullptr, d, &brush->id);
}

bool DeleteModelProperties(HWND hwnd, RunContext* run, ModelFileHeader* model) {
    if (run == nullptr || model == nullptr) {
        return false;
    }
    return tq::RunStatementsForId(hwnd, {IDS_SQL_PROP_DELETE}, model->id) == 1;
}

int InsertModelProperty(HWND hwnd, RunContext* run, ModelFileHeader* model, const char* name, LONG value) {
    if (run == nullptr || model == nullptr || name == nullptr || name[0] == '\0') {
        return 0;
    }
    std::int32_t id = NextSequenceId(hwnd, "RSRC");
    if (id == 0) {
        return 0;
    }
    Statement insert(hwnd, IDS_SQL_PROP_INSERT);
    tq::Text30 text(name);
    std::int32_t modelId = model->id, v = value;
    DbCursor c = insert.get();
    return insert && BindParamLong(c, 1, &id) && BindParamLong(c, 2, &modelId) &&
           BindParamText(c, 3, text.value) && BindParamLong(c, 4, &v) && ExecuteCursor(hwnd, c);
}

// The cursor and its bound row; closed and freed together.
struct GraphicResourceCursor {
    DbCursor cursor = 0;
    std::int32_t id = 0;
    char text[kFaceChars + 1] = {};
    std::int32_t first = 0;
    std::int32_t second = 0;
    std::int32_t third = 0;
};

void CloseGraphicResourceCursor(GraphicResourceCursor* cursor) {
    if (cursor == nullptr) {
        return;
    }
    if (cursor->cursor != 0) {
        CloseCursor(cursor->cursor);
    }
    delete cursor;
}

namespace {

// Fonts: id, face, size, style. Pens and brushes: id and three values. Properties:
// name, value.
enum class RowShape { Font, Values, Property };

GraphicResourceCursor* OpenRows(HWND hwnd, UINT stringId, LONG modelId, RowShape shape) {
    auto* r = new GraphicResourceCursor;
    r->cursor = OpenStatementCursor(hwnd, stringId);
    std::int32_t model = modelId;
    DbCursor c = r->cursor;
    bool ok = c != 0 && BindParamLong(c, 1, &model) && ExecuteCursor(hwnd, c);
    switch (shape) {
        case RowShape::Font:
            ok = ok && BindColumnLong(c, 1, &r->id) && BindColumnString(c, 2, r->text, sizeof r->text) &&
                 BindColumnLong(c, 3, &r->second) && BindColumnLong(c, 4, &r->third);
            break;
        case RowShape::Values:
            ok = ok && BindColumnLong(c, 1, &r->id) && BindColumnLong(c, 2, &r->first) &&
                 BindColumnLong(c, 3, &r->second) && BindColumnLong(c, 4, &r->third);
            break;
        case RowShape::Property:
            ok = ok && BindColumnString(c, 1, r->text, 31) && BindColumnLong(c, 2, &r->first);
            break;
    }
    if (!ok) {
        CloseGraphicResourceCursor(r);
        return nullptr;
    }
    return r;
}

bool FetchRow(HWND hwnd, GraphicResourceCursor* cursor) {
    if (cursor == nullptr) {
        return false;
    }
    if (FetchCursor(hwnd, cursor->cursor)) {
        return true;
    }
    CloseGraphicResourceCursor(cursor);
    return false;
}

}  // namespace

GraphicResourceCursor* OpenModelFontsCursor(HWND hwnd, LONG modelId) {
    return OpenRows(hwnd, IDS_SQL_FONT_LIST_MODEL, modelId, RowShape::Font);
}

int FetchModelFont(HWND hwnd, GraphicResourceCursor* cursor, FontRecord* font) {
    if (font == nullptr || !FetchRow(hwnd, cursor)) {
        return 0;
    }
    CopyStringN(font->desc.face, cursor->text, kFaceChars);
    font->desc.size = cursor->second;
    font->desc.style = static_cast<DWORD>(cursor->third);
    font->id = cursor->id;
    return 1;
}

GraphicResourceCursor* OpenModelPensCursor(HWND hwnd, LONG modelId) {
    return OpenRows(hwnd, IDS_SQL_PENS_LIST_MODEL, modelId, RowShape::Values);
}

int FetchModelPen(HWND hwnd, GraphicResourceCursor* cursor, PenRecord* pen) {
    if (pen == nullptr || !FetchRow(hwnd, cursor)) {
        return 0;
    }
    pen->color = static_cast<DWORD>(cursor->first);
    pen->style = static_cast<DWORD>(cursor->second);
    pen->width = cursor->third;
    pen->id = cursor->id;
    return 1;
}

GraphicResourceCursor* OpenModelBrushesCursor(HWND hwnd, LONG modelId) {
    return OpenRows(hwnd, IDS_SQL_BRSH_LIST_MODEL, modelId, RowShape::Values);
}

int FetchModelBrush(HWND hwnd, GraphicResourceCursor* cursor, BrushRecord* brush) {
    if (brush == nullptr || !FetchRow(hwnd, cursor)) {
        return 0;
    }
    brush->color = static_cast<DWORD>(cursor->first);
    brush->style = static_cast<DWORD>(cursor->second);
    brush->hatch = static_cast<ULONG_PTR>(static_cast<std::uint32_t>(cursor->third));
    brush->id = cursor->id;
    return 1;
}

GraphicResourceCursor* OpenModelPropertiesCursor(HWND hwnd, LONG modelId) {
    return OpenRows(hwnd, IDS_SQL_PROP_LIST_MODEL, modelId, RowShape::Property);
}

int FetchModelProperty(HWND hwnd, GraphicResourceCursor* cursor, char* name, LONG* value) {
    if (name == nullptr || value == nullptr || !FetchRow(hwnd, cursor)) {
        return 0;
    }
    CopyStringN(name, cursor->text, 30);
    *value = cursor->first;
    return 1;
}

int DeleteModelResources(HWND hwnd, LONG modelId) {
    SetStatusBarTextById(GetStatusBarWindow(), IDS_STATUS_DELETING_RESOURCES, FALSE);
    int ok = tq::RunStatementsForId(hwnd,
                                    {IDS_SQL_FONT_DELETE_MODEL, IDS_SQL_PENS_DELETE_MODEL,
                                     IDS_SQL_BRSH_DELETE_MODEL, IDS_SQL_PROP_DELETE_MODEL},
                                    modelId);
    SetStatusBarText(GetStatusBarWindow(), "", FALSE);
    return ok;
}
