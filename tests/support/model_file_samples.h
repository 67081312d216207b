// Generated model files for tests and benchmarks: the header table and the object sections
// of a conceptual or physical model, with the column layouts the model files use, filled
// with values of every kind a real model holds (accented names, numbers up to their
// columns' widths, long descriptions over several lines, empty long texts).
//
// Also the reading side as a model reader does it: every table read with its layout into
// rows kept in memory, and those rows written out again.
#pragma once

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/files/file_io.h"
#include "foundation/memory_block.h"
#include "foundation/records/record_table.h"
#include "foundation/tabular_file.h"
#include "platform/kernel/memory.h"

namespace tq::samples {

// Writes and reads back tabular model files whose content follows from an object number and a
// column, so the same arguments give the same values again. Writing goes from WriteModelFile
// through WriteSection, which turns a column list into a layout and refills one record row by row.
// Reading goes from ReadModelFileWith, which asks a callback for a layout by table name and keeps
// the rows in a ReadModel, to WriteReadModel, which writes them out in the same order. Long texts
// are global memory blocks hung on the records, so they must be freed row by row, apart from the
// layouts.
struct Column {
    const char* name;
    int type;
    int width;
};

struct Section {
    // Compared by content with strcmp or as a string; the pointer is not owned, and the sections
    // here point it at string literals.
    const char* name;
    // The position in this list is also the cell index: MakeLayout defines column i and FillRow
    // fills cell i from the same entry, so the order decides the order in the file.
    std::vector<Column> columns;
};

// Columns every object section starts with, and the common texts.
inline std::vector<Column> ObjectHead(const char* key) {
    // FillRow gives OID the object number plus one. The key column gets the computed number of any
    // other 8-wide column, so for object 1 OID is 2 and the key is 1 * 7919 + 8 = 7927.
    return {{"@", CELL_INT, 5}, {"OID", CELL_LONG, 8}, {key, CELL_LONG, 8}};
}

// The first list is taken by value, so appending to it leaves the shared static lists of Texts and
// DomainTail untouched.
inline std::vector<Column> Join(std::vector<Column> a, const std::vector<Column>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline const std::vector<Column>& DomainTail() {
    // Built on the first call and shared afterwards; callers get a const reference and Join copies
    // from it.
    static const std::vector<Column> tail = {
        {"DTTP", CELL_TEXT, 30}, {"MLEN", CELL_LONG, 8},  {"PREC", CELL_INT, 2},   {"UNIT", CELL_TEXT, 8},
        {"FRMT", CELL_TEXT, 20}, {"LVAL", CELL_TEXT, 20}, {"HVAL", CELL_TEXT, 20}, {"DVAL", CELL_TEXT, 30},
        {"UPPR", CELL_INT, 1},   {"LOWR", CELL_INT, 1},   {"NMDF", CELL_INT, 1}};
    return tail;
}

inline const std::vector<Column>& Texts() {
    // Long texts have width 0 because their content goes into a memory block in FillRow and does
    // not pass through the cut to width in ScalarText.
    static const std::vector<Column> texts = {{"NAME", CELL_TEXT, 30},
                                              {"CODE", CELL_TEXT, 30},
                                              {"LABL", CELL_TEXT, 80},
                                              {"DESC", CELL_LONGTEXT, 0},
                                              {"NOTE", CELL_LONGTEXT, 0}};
    return texts;
}

// WriteModelFile writes one row of this section, as object 0, ahead of the sections with shares.
inline Section ModelSection() {
    return {"QELMODL", Join(ObjectHead("MODL"), Join(Texts(), {{"NUMR", CELL_LONG, 8}}))};
}

// The sections of a conceptual model, parents first; `share` of every 20 objects.
struct Share {
    Section section;
    // A weight, divided by the sum of the weights in the list. Both lists add up to 20, but
    // WriteModelFile computes the sum, so a new section needs no other change there.
    int share;
};

// With 100 objects the sections get 5, 40, 20, 10, 20 and 5 rows, in this order. The list is built
// anew at each call.
inline std::vector<Share> CdmSections() {
    return {
        {{"QELDOMN",
          Join(Join(ObjectHead("DOMN"), {{"NAME", CELL_TEXT, 30}, {"CODE", CELL_TEXT, 30}}),
               Join(DomainTail(),
                    {{"CRUL", CELL_LONGTEXT, 0}, {"SRUL", CELL_LONGTEXT, 0}, {"VALS", CELL_LONGTEXT, 0}}))},
         1},
        {{"QELINFO", Join(Join(Join(ObjectHead("INFO"), Texts()), {{"DOMN", CELL_LONG, 8}}),
                          Join(DomainTail(), {{"VALS", CELL_LONGTEXT, 0},
                                              {"CRUL", CELL_LONGTEXT, 0},
                                              {"SRUL", CELL_LONGTEXT, 0},
                                              {"NUMR", CELL_LONG, 8}}))},
         8},
        {{"QELENTT",
          Join(Join(ObjectHead("ENTT"), {{"MODL", CELL_LONG, 8}}),
               Join(Texts(), {{"NBRC", CELL_LONG, 8}, {"GENE", CELL_INT, 1}, {"NUMR", CELL_LONG, 8}}))},
         4},
        {{"QELASSC",
          Join(Join(ObjectHead("ASSC"), {{"MODL", CELL_LONG, 8}}),
               Join(Texts(), {{"NBRC", CELL_LONG, 8}, {"GENE", CELL_INT, 1}, {"NUMR", CELL_LONG, 8}}))},
         2},
        {{"QELLINK", Join(ObjectHead("LINK"), {{"NAME", CELL_TEXT, 30},
                                               {"ENTT", CELL_LONG, 8},
                                               {"ASSC", CELL_LONG, 8},
                                               {"CMIN", CELL_TEXT, 2},
                                               {"CMAX", CELL_TEXT, 2},
                                               {"RELT", CELL_INT, 1},
                                               {"NUMR", CELL_LONG, 8}})},
         4},
        {{"QELPENT", Join(ObjectHead("PENT"), {{"ENTT", CELL_LONG, 8},
                                               {"INFO", CELL_LONG, 8},
                                               {"IDTF", CELL_INT, 1},
                                               {"MAND", CELL_INT, 1},
                                               {"NUMR", CELL_LONG, 8}})},
         1},
    };
}

// With 100 objects the sections get 15, 75 and 10 rows.
inline std::vector<Share> PdmSections() {
    // The tail is put together in steps because the domain columns sit in the middle: two
    // references first, then the domain columns, then the rest. ObjectHead and Texts go in front
    // of it below.
    std::vector<Column> columnTail = {{"TABL", CELL_LONG, 8}, {"DOMN", CELL_LONG, 8}};
    columnTail = Join(columnTail, DomainTail());
    columnTail = Join(columnTail, {{"VALS", CELL_LONGTEXT, 0},
                                   {"PRIM", CELL_INT, 1},
                                   {"FORN", CELL_INT, 1},
                                   {"MAND", CELL_INT, 1},
                                   {"DISP", CELL_INT, 1},
                                   {"SOID", CELL_LONG, 8},
                                   {"TOBJ", CELL_INT, 5},
                                   {"COBJ", CELL_TEXT, 30},
                                   {"CRUL", CELL_LONGTEXT, 0},
                                   {"SRUL", CELL_LONGTEXT, 0},
                                   {"NUMR", CELL_LONG, 8}});
    return {
        {{"QELTABL",
          Join(Join(ObjectHead("TABL"), {{"MODL", CELL_LONG, 8}}), Join(Texts(), {{"NBRC", CELL_LONG, 8},
                                                                                  {"SOID", CELL_LONG, 8},
                                                                                  {"TOBJ", CELL_INT, 5},
                                                                                  {"COBJ", CELL_TEXT, 30},
                                                                                  {"OPTS", CELL_LONGTEXT, 0},
                                                                                  {"PKOP", CELL_LONGTEXT, 0},
                                                                                  {"NUMR", CELL_LONG, 8}}))},
         3},
        {{"QELCOLN", Join(Join(ObjectHead("COLN"), Texts()), columnTail)}, 15},
        {{"QELREFR", Join(ObjectHead("REFR"), {{"NAME", CELL_TEXT, 30},
                                               {"CODE", CELL_TEXT, 30},
                                               {"DESC", CELL_LONGTEXT, 0},
                                               {"NOTE", CELL_LONGTEXT, 0},
                                               {"TABL1", CELL_LONG, 8},
                                               {"TABL2", CELL_LONG, 8},
                                               {"NUMR", CELL_LONG, 8}})},
         2},
    };
}

// A table has to be released with DestroyRecordTable rather than delete. The long text blocks of
// its rows are freed separately, by ReadModel's destructor.
struct TableDeleter {
    void operator()(RecordTable* t) const { DestroyRecordTable(t); }
};
using TablePtr = std::unique_ptr<RecordTable, TableDeleter>;

inline TablePtr MakeLayout(const Section& section) {
    // Sized in full before the loop, since the entries are initialised in place by index.
    std::vector<ColumnDef> defs(section.columns.size());
    for (std::size_t i = 0; i < defs.size(); ++i)
        InitColumnDefEntry(defs.data(), static_cast<int>(i), section.columns[i].name, section.columns[i].type,
                           section.columns[i].width);
    return TablePtr(CreateRecordTable(defs.data(), static_cast<int>(defs.size())));
}

// A description as users write them: sentences, line breaks, now and then a long paragraph,
// a line ending in a backslash, or nothing at all.
inline std::string LongText(int object, int column) {
    // Adding the column index gives neighbouring long texts of one row different kinds. For object
    // 0 of the model section, DESC is column 6 and gets the short note, while NOTE is column 7 and
    // gets the empty text.
    switch ((object + column) % 7) {
        case 0:
            // FillRow makes no block for an empty text and stores a null handle instead.
            return "";
        case 1:
            // The accented letters are single bytes, not UTF-8. The literal is split after them
            // because a hex escape takes in every hex digit that follows: the e of "es" and the f
            // after "r" would otherwise become part of the escape.
            return "Objet n\xb0" + std::to_string(object) +
                   " : donn\xe9"
                   "es du r\xe9"
                   "f\xe9rentiel.";
        case 2:
            // In the text itself one backslash stands directly before the CR LF, so a reader that
            // treats a backslash at the end of a line specially is put to the test.
            return "First line of the note.\r\nSecond line, with a path C:\\DATA\\\r\nThird line.";
        case 3: {
            std::string text;
            // Twelve sentences make 1010 characters without a line break, but with blanks to wrap
            // at.
            for (int i = 0; i < 12; ++i)
                text += "A sentence of a long paragraph that wraps over several lines of the file, number " +
                        std::to_string(i) + ". ";
            return text;
        }
        case 4:
            // The opposite of the paragraph above: 300 equal letters with no blank to break at,
            // then a line break. Object 27 gives the letter b.
            return std::string(300, static_cast<char>('a' + object % 26)) + "\r\nend";
        case 5:
            return "check (value between 0 and " + std::to_string(object % 1000) + ")";
        default:
            return "Short note";
    }
}

// What the long texts of a generated file hold: every kind of text in turn (the format's
// corners), what a documented model holds (a description of a few hundred characters on
// every object, a note, rules and lists of values, now and then a long paragraph), or what
// most users' files hold (short names and codes, most other texts empty).
enum class Content { kVaried, kDocumented, kShort };

// A short value of a text column, as most users' files hold them.
inline std::string ShortText(int object, const Column& c) {
    // Serves both kinds of text: ScalarText calls it for text columns and cuts the result to the
    // width, FillRow calls it for long texts and takes it whole.
    if (!std::strcmp(c.name, "NAME"))
        return "Client " + std::to_string(object);
    if (!std::strcmp(c.name, "CODE"))
        return "CLIENT_" + std::to_string(object);
    if (!std::strcmp(c.name, "DTTP"))
        return object % 3 ? "VA30" : "I";
    // Of the long texts, only DESC on every tenth object is filled; the others come back empty and
    // so get a null handle.
    if (c.type == CELL_LONGTEXT)
        return object % 10 == 0 && !std::strcmp(c.name, "DESC") ? "Short note" : "";
    // Every fifth object holds the column's own name. Columns narrower than four characters, such
    // as CMIN and CMAX, stay empty.
    return object % 5 == 0 && c.width >= 4 ? std::string(c.name) : "";
}

inline std::string ScalarText(int object, const Column& c, Content content = Content::kVaried) {
    // The content kind changes text columns only; numbers are computed the same way for all three
    // kinds.
    if (c.type == CELL_TEXT && content == Content::kShort)
        return ShortText(object, c).substr(0, static_cast<std::size_t>(c.width));
    if (c.type == CELL_TEXT) {
        std::string text;
        if (!std::strcmp(c.name, "NAME"))
            text = "Soci\xe9t\xe9 cliente " + std::to_string(object);
        else if (!std::strcmp(c.name, "CODE"))
            text = "SOCIETE_CLIENTE_" + std::to_string(object);
        else if (!std::strcmp(c.name, "LABL"))
            text = "Label of object " + std::to_string(object) + " as shown in the lists of the dictionary";
        else
            text = std::string(c.name) + std::to_string(object % 97);
        // The cut keeps a value within its column: for object 5 the text "CMIN5" becomes "CM" in a
        // column of width 2.
        return text.substr(0, static_cast<std::size_t>(c.width));
    }
    // The limit is ten to the power of the width, capped at 100000000, so the remainder has at
    // most as many digits as the column. For object 3, width 5 gives 23757 + 5 = 23762, and width
    // 1 gives 23758 % 10 = 8, so one-digit columns hold more than 0 and 1.
    long limit = 1;
    for (int i = 0; i < c.width && limit < 100000000; ++i)
        limit *= 10;
    return std::to_string((object * 7919L + c.width) % limit);
}

inline std::string DocumentedText(int object, const Column& c) {
    static const char* const words[] = {"client",  "commande", "r\xe9gion", "the",   "order",  "of",
                                        "account", "amount",   "is",        "valid", "when",   "date",
                                        "line",    "product",  "stock",     "and",   "status", "code"};
    // A minimum, as the loop stops after the word that reaches it: 250 to 449 characters for DESC,
    // 100 to 179 for NOTE and 40 to 99 for the other long texts.
    const std::size_t length = !std::strcmp(c.name, "DESC")   ? 250 + object % 200
                               : !std::strcmp(c.name, "NOTE") ? 100 + object % 80
                                                              : 40 + object % 60;
    std::string text;
    text.reserve(length + 16);
    // The start value mixes the object with the first letter of the column name, so DESC and NOTE
    // of one object differ. The arithmetic is unsigned because it is meant to wrap around, which
    // would be undefined for signed numbers.
    for (unsigned i = static_cast<unsigned>(object) * 7u + static_cast<unsigned>(c.name[0]);
         text.size() < length; i = i * 1103515245u + 12345u) {
        // Taken from the higher bits, since the lowest bits of such a generator repeat after a few
        // steps.
        text += words[(i >> 16) % (sizeof words / sizeof *words)];
        text += (i >> 8) % 9 == 0 ? ".\r\n" : " ";
    }
    // LongText(3, 0) selects the long paragraph, as 3 % 7 is 3, so every tenth DESC grows by 2020
    // characters.
    if (object % 10 == 0 && !std::strcmp(c.name, "DESC"))
        text += LongText(3, 0) + LongText(3, 0);
    return text;
}

// Fills a row of the section for object `object`; the long texts are new global handles.
inline void FillRow(TableRecord* record, const Section& section, int object,
                    Content content = Content::kVaried) {
    for (std::size_t i = 0; i < section.columns.size(); ++i) {
        const Column& c = section.columns[i];
        if (c.type == CELL_LONGTEXT) {
            std::string text = content == Content::kDocumented ? DocumentedText(object, c)
                               : content == Content::kShort    ? ShortText(object, c)
                                                               : LongText(object, static_cast<int>(i));
            // Stays null for an empty text, which is how a cell without a long text is stored.
            HGLOBAL h = nullptr;
            if (!text.empty()) {
                // One byte more than the text, for the terminating NUL that the copy below takes
                // along.
                h = AllocGlobalHandle(text.size() + 1);
                std::memcpy(GlobalLock(h), text.c_str(), text.size() + 1);
                GlobalUnlock(h);
            }
            // From here the block is reached through the record, and the caller frees it with
            // FreeTableRowBlocks. The record must hold no blocks from an earlier row when it is
            // filled.
            tq::SetRecordCellHandle(record, static_cast<int>(i), h);
        } else if (!std::strcmp(c.name, "OID")) {
            SetRecordCellLong(record, static_cast<int>(i), object + 1);
        } else {
            SetRecordCellFromText(record, static_cast<int>(i), ScalarText(object, c, content).c_str());
        }
    }
}

inline int WriteSection(FileStream* stream, const Section& section, int rows, int firstObject,
                        Content content = Content::kVaried) {
    TablePtr layout = MakeLayout(section);
    // The order is fixed by the format: table start, column definitions, data start, rows, table
    // end. With 0 rows the result is a table with columns and no data.
    if (!WriteBeginTable(stream, section.name) || !WriteTableColumns(stream, layout.get()) ||
        !WriteBeginData(stream, section.name))
        return 0;
    TableRecord* record = NewTableRecord(layout.get());
    int ok = 1;
    for (int i = 0; ok && i < rows; ++i) {
        // The one record serves all rows, so its cells are cleared before the next object is
        // filled in.
        ResetRecordCells(record);
        FillRow(record, section, firstObject + i, content);
        ok = WriteTableRow(stream, record);
        // Runs after a failed write too, so the last row's blocks are freed before the loop ends.
        FreeTableRowBlocks(record);
    }
    FreeTableRecord(record);
    return ok && WriteEndTable(stream, section.name);
}

// A model file of about `objects` objects spread over the sections by their shares; for a
// physical model `tables` (when not 0) sets the number of tables, each with its columns.
inline int WriteModelFile(FileStream* stream, bool physical, int objects, int tables = 0,
                          Content content = Content::kVaried) {
    if (!WriteHeaderTable(stream, physical ? "T-Quorvane/PDM" : "T-Quorvane/CDM", "4.0.0", "generator"))
        return 0;
    if (!WriteSection(stream, ModelSection(), 1, 0, content))
        return 0;
    std::vector<Share> sections = physical ? PdmSections() : CdmSections();
    int total = 0;
    for (const Share& s : sections)
        total += s.share;
    int first = 1;
    for (const Share& s : sections) {
        // Multiplied before dividing, and rounded down, so the sum can fall short: 50 objects of a
        // conceptual model give 2, 20, 10, 5, 10 and 2 rows, 49 in all.
        int rows = objects * s.share / total;
        // Replaces the count of this section alone; the other sections still follow from the
        // number of objects.
        if (tables && !std::strcmp(s.section.name, "QELTABL"))
            rows = tables;
        if (!WriteSection(stream, s.section, rows, first, content))
            return 0;
        // Object numbers run on from section to section, starting at 1 after the model's 0, so no
        // OID occurs twice in the file.
        first += rows;
    }
    return 1;
}

// A model file read the way a model reader reads it: every table with its layout, each row
// a record of its own kept in the table.
struct ReadModel {
    struct Table {
        std::string name;
        TablePtr rows;
    };
    std::vector<Table> tables;
    // The body runs before the members are destroyed, so the rows can still be reached through
    // their tables while their blocks are freed. This also covers the tables kept from a reading
    // that failed later on.
    ~ReadModel() {
        for (Table& t : tables) {
            for (int i = 0; i < CountTableRows(t.rows.get()); ++i)
                FreeTableRowBlocks(GetTableRow(t.rows.get(), i));
        }
    }
};

inline Section HeaderSection() {
    return {"QELHEAD", {{"NAME", CELL_TEXT, 30}, {"VERS", CELL_TEXT, 8}, {"USER", CELL_TEXT, 30}}};
}

inline Section LayoutFor(const std::string& name) {
    if (name == "QELHEAD")
        return HeaderSection();
    if (name == "QELMODL")
        return ModelSection();
    // A physical model's tables are found in the second list; no section name stands in both.
    for (const auto& list : {CdmSections(), PdmSections()}) {
        for (const Share& s : list) {
            if (name == s.section.name)
                return s.section;
        }
    }
    // An unknown name gives a section without columns rather than an error here.
    return {"", {}};
}

// 1 when every table was read to its end. `layoutFor` gives the layout a table is read with,
// from its name; a null layout fails the reading.
template <typename LayoutFor>
int ReadModelFileWith(FileStream* stream, ReadModel& model, LayoutFor layoutFor) {
    char name[TABLE_NAME_CHARS + 1];
    while (NextTableName(stream, name)) {
        // A fresh layout for every table, because the same object then collects that table's rows.
        TablePtr table = layoutFor(std::string(name));
        if (!table || !ReadTableColumns(stream, name, table.get()))
            return 0;
        for (;;) {
            // Each row needs a new record, since the table keeps the one appended to it.
            TableRecord* record = NewTableRecord(table.get());
            if (!record)
                return 0;
            tq::RowRead got = tq::ReadTableRowChecked(stream, name, record);
            if (got != tq::RowRead::kRow) {
                // The record prepared for a row that did not come was never appended, so it is
                // freed here.
                FreeTableRecord(record);
                // Only the proper end of the table leaves the loop as a success; any other result
                // fails the whole reading.
                if (got != tq::RowRead::kEndOfTable)
                    return 0;
                break;
            }
            AppendTableRow(table.get(), record);
        }
        model.tables.push_back({name, std::move(table)});
    }
    return 1;
}

// Read with the layouts of the generated files.
inline int ReadModelFile(FileStream* stream, ReadModel& model) {
    return ReadModelFileWith(stream, model,
                             [](const std::string& name) { return MakeLayout(LayoutFor(name)); });
}

inline int WriteReadModel(FileStream* stream, const ReadModel& model) {
    for (const ReadModel::Table& t : model.tables) {
        RecordTable* table = t.rows.get();
        // The header has a writer of its own that takes three strings, so its row is turned back
        // into text in the column order of HeaderSection: NAME, VERS, USER.
        if (t.name == "QELHEAD") {
            TableRecord* row = GetTableRow(table, 0);
            // Zeroed, and filled with a limit of 63, which keeps the last byte of each as a
            // terminator; the widest header column is 30.
            char cells[3][64] = {};
            for (int i = 0; i < 3; ++i)
                FormatRecordCell(row, i, cells[i], 63);
            if (!WriteHeaderTable(stream, cells[0], cells[1], cells[2]))
                return 0;
            continue;
        }
        // The table read is both the layout for the column definitions and the holder of the rows,
        // so the columns go out as they were read.
        if (!WriteBeginTable(stream, t.name.c_str()) || !WriteTableColumns(stream, table) ||
            !WriteBeginData(stream, t.name.c_str()))
            return 0;
        for (int i = 0; i < CountTableRows(table); ++i) {
            if (!WriteTableRow(stream, GetTableRow(table, i)))
                return 0;
        }
        if (!WriteEndTable(stream, t.name.c_str()))
            return 0;
    }
    return 1;
}

}  // namespace tq::samples
