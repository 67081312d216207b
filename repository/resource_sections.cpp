// The fonts, pens, brushes and display properties of a model file: each resource row is
// found again in the model's rows or added, and its file number mapped to its dictionary id
// for the symbols that follow; properties replace the model's as a whole.

#include <set>
#include <string>
#include <vector>

#include "foundation/brush_pen_tables.h"
#include "foundation/font_table.h"
#include "repository/graphic_resources.h"
#include "repository/graphic_sections.h"
#include "repository/model_file_sections.h"
#include "repository/resource_id_map.h"
#include "repository/section_cells.h"
#include "repository/section_keys.h"
#include "resources/repository_ids.h"

using tq::SectionCellLong;

namespace {

constexpr const char* kFonts = "QELFONT";
constexpr const char* kPens = "QELPENS";
constexpr const char* kBrushes = "QELBRSH";
constexpr const char* kProperties = "QELPROP";

// Called before a layout is built, a section started or a cursor opened, so a null argument gives
// 0 with nothing to release.
bool Usable(RunContext* run, FileStream* stream, ModelFileHeader* model) {
    return run != nullptr && stream != nullptr && model != nullptr;
}

// Takes the outcome that ended the row loop. Only the end of the table counts as success; a loop
// that stopped for another reason gives 0, so a section read partway is not reported as complete.
int EndedWhole(tq::RowRead read) {
    return read == tq::RowRead::kEndOfTable ? 1 : 0;
}

// Reads every row of the section into a resource record through `take` (which answers the
// record's file number, from the column idColumn), finds or inserts it with `store`, and maps
// the number.
template <typename Record, typename Take, typename Store>
int ReadResourceRows(HWND hwnd, FileStream* stream, const char* name, RecordTable* layout, LONG kind,
                     int idColumn, Take take, Store store) {
    tq::SectionReader in(stream, name, layout);
    if (!in) {
        return 0;
    }
    tq::RowRead read;
    while ((read = in.Next()) == tq::RowRead::kRow) {
        // A fresh zeroed record for each row, so a field that `take` leaves alone cannot carry a
        // value over from the row before.
        Record r{};
        const LONG number = take(in.row.get(), &r);
        // The record goes to `store` with its file number as id and must come back with the
        // dictionary id there; `number` keeps the file's own value. A font numbered 3 in the file
        // and found as 57 in the dictionary is mapped as kind kResourceFont, 3 to 57.
        r.id = number;
        // A row that does not fit costs only itself: it is neither stored nor mapped, and reading
        // goes on. If no other row of the kind defines its number, a later lookup of it gives -1.
        if (!tq::SectionRowFits(in.row.get(), {})) {
            tq::WarnSectionRow(hwnd, IDS_SECTION_ROW_DOES_NOT_FIT, name,
                               tq::SectionRowNumber(in.row.get(), idColumn));
            continue;
        }
        tq::WarnCutSectionValues(hwnd, name, std::to_string(number), in.row.get());
        // The order matters: `store` has to put the dictionary id into r.id before the mapping
        // reads it. A failure of either ends the whole section with 0, unlike a row that does not
        // fit.
        if (!store(&r) || !AddResourceIdMapping(hwnd, kind, number, r.id)) {
            return 0;
        }
    }
    return EndedWhole(read);
}

// Writes one row per record that `fetch` gives; `fill` puts a record into the row.
template <typename Record, typename Fetch, typename Fill>
int WriteResourceRows(FileStream* stream, const char* name, RecordTable* layout,
                      GraphicResourceCursor* cursor, Fetch fetch, Fill fill) {
    tq::SectionWriter out(stream, name, layout);
    // The cursor was opened in the caller's argument list, so it is already open when the writer
    // turns out not to have started. The caller kept no copy of it, which leaves closing it on an
    // early return to this function.
    if (!out || cursor == nullptr) {
        CloseGraphicResourceCursor(cursor);
        return 0;
    }
    Record r{};
    while (fetch(cursor, &r)) {
        // One row object serves all records; its cells are reset so that a cell `fill` does not
        // set cannot show the previous record's value.
        ResetRecordCells(out.row.get());
        fill(out.row.get(), r);
        if (!WriteTableRow(stream, out.row.get())) {
            CloseGraphicResourceCursor(cursor);
            return 0;
        }
    }
    return out.End();
}

}  // namespace

int ReadFontSection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model) {
    if (!Usable(run, stream, model)) {
        return 0;
    }
    return ReadResourceRows<FontRecord>(
        hwnd, stream, kFonts, BuildFontRecordLayout(), kResourceFont, kFontId,
        [](const TableRecord* row, FontRecord* f) {
            tq::SectionCellText(row, kFontFace, f->desc.face);
            f->desc.size = SectionCellLong(row, kFontSize);
            // The style is unsigned in the record but a signed number in the file. The casts on
            // both ways keep the 32 bits: 0x80000001 is written as -2147483647 and read back as
            // 0x80000001. Pen and brush styles and colors follow the same rule.
            f->desc.style = static_cast<DWORD>(SectionCellLong(row, kFontStyle));
            return SectionCellLong(row, kFontId);
        },
        [&](FontRecord* f) { return FindOrInsertFont(hwnd, run, model, f); });
}

int ReadPenSection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model) {
    if (!Usable(run, stream, model)) {
        return 0;
    }
    return ReadResourceRows<PenRecord>(
        hwnd, stream, kPens, BuildPenRecordLayout(), kResourcePen, kPenId,
        [](const TableRecord* row, PenRecord* p) {
            p->style = static_cast<DWORD>(SectionCellLong(row, kPenStyle));
            p->color = static_cast<DWORD>(SectionCellLong(row, kPenColor));
            p->width = SectionCellLong(row, kPenWidth);
            return SectionCellLong(row, kPenId);
        },
        [&](PenRecord* p) { return FindOrInsertPen(hwnd, run, model, p); });
}

int ReadBrushSection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model) {
    if (!Usable(run, stream, model)) {
        return 0;
    }
    return ReadResourceRows<BrushRecord>(
        hwnd, stream, kBrushes, BuildBrushRecordLayout(), kResourceBrush, kBrushId,
        [](const TableRecord* row, BrushRecord* b) {
            b->style = static_cast<DWORD>(SectionCellLong(row, kBrushStyle));
            b->color = static_cast<DWORD>(SectionCellLong(row, kBrushColor));
            // The step through DWORD prevents sign extension where ULONG_PTR has 64 bits: a cell
            // of -1 becomes 0xFFFFFFFF, while a direct cast from LONG would give
            // 0xFFFFFFFFFFFFFFFF. The writer puts the low 32 bits back into a LONG.
            b->hatch = static_cast<ULONG_PTR>(static_cast<DWORD>(SectionCellLong(row, kBrushHatch)));
            return SectionCellLong(row, kBrushId);
        },
        [&](BrushRecord* b) { return FindOrInsertBrush(hwnd, run, model, b); });
}

int ReadPropertySection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model) {
    if (!Usable(run, stream, model)) {
        return 0;
    }
    tq::SectionReader in(stream, kProperties, BuildPropertyRecordLayout());
    // The old properties go only once the reader has started, so a section that cannot be opened
    // leaves them in place. They must go before the first insert, or the new rows would stand
    // beside the old ones.
    if (!in || !DeleteModelProperties(hwnd, run, model)) {
        return 0;
    }
    // The names taken: a name must not stand for two properties.
    tq::SectionKeys names;
    tq::RowRead read;
    while ((read = in.Next()) == tq::RowRead::kRow) {
        char name[31];
        tq::SectionCellText(in.row.get(), kPropName, name);
        if (!tq::SectionRowFits(in.row.get(), {})) {
            tq::WarnSectionRow(hwnd, IDS_SECTION_ROW_DOES_NOT_FIT, kProperties, name);
            continue;
        }
        const std::vector<tq::CutSectionValue> cut =
            tq::WarnCutSectionValues(hwnd, kProperties, name, in.row.get());
        // A cut name may equal another only because of the cut: two names of 35 characters with
        // the same first 30 look alike in this buffer, which has room for 30 and the terminator.
        // The key set is therefore told of the cut both when checking and when taking a name.
        const bool nameCut = tq::IsSectionValueCut(cut, kPropName);
        // Clash gives 0 for a free name, otherwise the resource id of the warning to show. The
        // later row is the one skipped, so the property already inserted keeps the name.
        if (const UINT line = names.Clash(name, nameCut, tq::SectionKeys::Kind::Name)) {
            tq::WarnSectionRow(hwnd, line, kProperties, name);
            continue;
        }
        names.Take(name, nameCut);
        if (!InsertModelProperty(hwnd, run, model, name, SectionCellLong(in.row.get(), kPropValue))) {
            return 0;
        }
    }
    return EndedWhole(read);
}

int WriteFontSection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model) {
    if (!Usable(run, stream, model)) {
        return 0;
    }
    return WriteResourceRows<FontRecord>(
        stream, kFonts, BuildFontRecordLayout(), OpenModelFontsCursor(hwnd, model->id),
        [hwnd](GraphicResourceCursor* c, FontRecord* f) { return FetchModelFont(hwnd, c, f); },
        [](TableRecord* row, const FontRecord& f) {
            SetRecordCellLong(row, kFontId, f.id);
            SetRecordCellFromText(row, kFontFace, f.desc.face);
            SetRecordCellLong(row, kFontSize, f.desc.size);
            SetRecordCellLong(row, kFontStyle, static_cast<LONG>(f.desc.style));
        });
}

int WritePenSection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model) {
    if (!Usable(run, stream, model)) {
        return 0;
    }
    return WriteResourceRows<PenRecord>(
        stream, kPens, BuildPenRecordLayout(), OpenModelPensCursor(hwnd, model->id),
        [hwnd](GraphicResourceCursor* c, PenRecord* p) { return FetchModelPen(hwnd, c, p); },
        [](TableRecord* row, const PenRecord& p) {
            SetRecordCellLong(row, kPenId, p.id);
            SetRecordCellLong(row, kPenStyle, static_cast<LONG>(p.style));
            SetRecordCellLong(row, kPenColor, static_cast<LONG>(p.color));
            SetRecordCellLong(row, kPenWidth, p.width);
        });
}

int WriteBrushSection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model) {
    if (!Usable(run, stream, model)) {
        return 0;
    }
    return WriteResourceRows<BrushRecord>(
        stream, kBrushes, BuildBrushRecordLayout(), OpenModelBrushesCursor(hwnd, model->id),
        [hwnd](GraphicResourceCursor* c, BrushRecord* b) { return FetchModelBrush(hwnd, c, b); },
        [](TableRecord* row, const BrushRecord& b) {
            SetRecordCellLong(row, kBrushId, b.id);
            SetRecordCellLong(row, kBrushStyle, static_cast<LONG>(b.style));
            SetRecordCellLong(row, kBrushColor, static_cast<LONG>(b.color));
            SetRecordCellLong(row, kBrushHatch, static_cast<LONG>(b.hatch));
        });
}

namespace {

// Joins the two separate outputs of FetchModelProperty into the single record type that
// WriteResourceRows fetches and fills from.
struct PropertyRow {
    char name[31];
    LONG value;
};

}  // namespace

int WritePropertySection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model) {
    if (!Usable(run, stream, model)) {
        return 0;
    }
    // Properties are fetched without a number, so the rows are numbered here in fetch order, from
    // 1: three properties get 1, 2 and 3. The lambda captures the counter by reference because it
    // must last from row to row. ReadPropertySection does not use the column.
    LONG number = 0;
    return WriteResourceRows<PropertyRow>(
        stream, kProperties, BuildPropertyRecordLayout(), OpenModelPropertiesCursor(hwnd, model->id),
        [hwnd](GraphicResourceCursor* c, PropertyRow* p) {
            return FetchModelProperty(hwnd, c, p->name, &p->value);
        },
        [&number](TableRecord* row, const PropertyRow& p) {
            SetRecordCellLong(row, kPropNumber, ++number);
            SetRecordCellFromText(row, kPropName, p.name);
            SetRecordCellLong(row, kPropValue, p.value);
        });
}
