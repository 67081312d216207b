// Model files in which rows of tables have twins: a second row of the table, with numbers of
// its own, whose key is the first row's. The key is either given alike, or made alike by a
// value longer than its column: the value is cut where a reader keeps it, with or without
// blanks left at the cut, in the first row or in its twin. The twin comes last in its table,
// marked new, with one value of its own (its mark) by which the test finds whatever of it
// the dictionary took.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/files/file_io.h"
#include "foundation/memory_block.h"
#include "foundation/records/record_table.h"
#include "foundation/string_utils.h"
#include "foundation/tabular_file.h"
#include "platform/kernel/memory.h"
#include "platform/user/automation.h"
#include "tests/cdm/cdm_file_builder.h"
#include "tests/dictionary_db/dictionary_fixture.h"
#include "tests/support/dictionary_invariants.h"
#include "tests/support/messages_text.h"
#include "tests/support/model_file_copies.h"
#include "tests/support/test_env.h"

namespace tq::test {

// How the twin's key stands to the first row's.
enum class TwinKey {
    Alike,               // the file gives both the same key
    CutFirstWithBlanks,  // the first row's key is cut, with blanks at the cut, into the twin's
    CutFirst,            // the first row's key is cut into the twin's
    CutTwinWithBlanks,   // the twin's key is cut, with blanks at the cut, into the first row's
    CutTwin,             // the twin's key is cut into the first row's
};

inline const char* TwinKeyName(TwinKey k) {
    switch (k) {
        case TwinKey::Alike:
            return "keys alike";
        case TwinKey::CutFirstWithBlanks:
            return "the first row's key cut, with blanks at the cut";
        case TwinKey::CutFirst:
            return "the first row's key cut";
        case TwinKey::CutTwinWithBlanks:
            return "the twin's key cut, with blanks at the cut";
        case TwinKey::CutTwin:
            return "the twin's key cut";
    }
    return "";
}

// A row and its twin: the first row of `table` whose `whereColumn` holds `whereValue` (no
// column: the first row), its key column (empty: keyed by its parents alone, which no cut
// touches), the columns of its own numbers, and the twin's mark (no column: none).
struct Twin {
    std::string table;
    std::string whereColumn;
    std::string whereValue;
    std::string keyColumn;
    std::vector<std::string> ownNumbers;
    std::string markColumn;
    std::string mark;
};

// The key the first row stores, as a reader keeps it: the value cut and trimmed.
inline std::string StoredTwinKey(const std::string& key, TwinKey form, int width) {
    if (form == TwinKey::CutFirst || form == TwinKey::CutTwin) {
        std::string full = key;
        while (static_cast<int>(full.size()) < width) {
            full += '_';
        }
        return full.substr(0, static_cast<std::size_t>(width));
    }
    return key;
}

namespace twin_detail {

inline int ColumnOf(const RecordTable* layout, const std::string& name) {
    for (int i = 0; i < CountTableColumns(layout); ++i) {
        if (name == GetTableColumn(layout, i)->name) {
            return i;
        }
    }
    return -1;
}

inline std::string Cell(const TableRecord* row, int column) {
    char cell[512] = {};
    FormatRecordCell(row, column, cell, sizeof cell - 1);
    TrimRight(cell);
    return cell;
}

inline void SetCell(const RecordTable* layout, TableRecord* row, int column, const std::string& value) {
    if (GetTableColumn(layout, column)->type == CELL_LONGTEXT) {
        if (HGLOBAL old = tq::GetRecordCellHandle(row, column)) {
            FreeGlobalHandle(old);
        }
        tq::SetRecordCellHandle(row, column, value.empty() ? nullptr : CopyTextToGlobalHandle(value.c_str()));
    } else {
        SetRecordCellFromText(row, column, value.c_str());
    }
}

inline TableRecord* CopyRow(const RecordTable* layout, const TableRecord* from) {
    TableRecord* to = NewTableRecord(const_cast<RecordTable*>(layout));
    for (int i = 0; i < CountTableColumns(layout); ++i) {
        if (GetTableColumn(layout, i)->type == CELL_LONGTEXT) {
            HGLOBAL h = tq::GetRecordCellHandle(from, i);
            const char* text = h != nullptr ? static_cast<const char*>(GlobalLock(h)) : nullptr;
            const std::string copy = text != nullptr ? text : "";
            if (h != nullptr) {
                GlobalUnlock(h);
            }
            SetCell(layout, to, i, copy);
        } else {
            SetCell(layout, to, i, Cell(from, i));
        }
    }
    return to;
}

}  // namespace twin_detail

// Writes `out` from `in` with the rows to twin given their keys in the form given and, with
// `addTwins`, every twin added; `firstNumber` is the first of the twins' own numbers. A row to
// twin is also found by its key as a reader stored it. A key longer than the reader keeps
// (`width`: key columns all hold 30 characters) is made so. False when a row to twin is
// missing, so that a test never passes over nothing.
inline bool WriteTwins(const std::string& in, const std::string& out, const std::vector<Twin>& twins,
                       TwinKey form, bool addTwins, long firstNumber, int width = 30) {
    using namespace twin_detail;
    std::vector<FileTable> tables = ReadFileTables(in);
    // Values too long for the layout's cells are written as marks, put in their place at the end.
    std::map<std::string, std::string> longValues;
    const auto longValue = [&](const std::string& value) {
        const std::string token = "~LONG" + std::to_string(longValues.size()) + "~";
        longValues[token] = value;
        return token;
    };
    bool ok = !tables.empty();
    long next = firstNumber;
    for (const Twin& twin : twins) {
        FileTable* table = nullptr;
        for (FileTable& t : tables) {
            table = t.name == twin.table ? &t : table;
        }
        const int where = table != nullptr ? ColumnOf(table->layout, twin.whereColumn) : -1;
        const std::string stored = StoredTwinKey(twin.whereValue, form, width);
        TableRecord* first = nullptr;
        for (TableRecord* row : table != nullptr ? table->rows : std::vector<TableRecord*>{}) {
            const bool found = where < 0 || Cell(row, where) == twin.whereValue ||
                               (twin.whereColumn == twin.keyColumn && Cell(row, where) == stored);
            first = first == nullptr && (found && (where >= 0 || twin.whereColumn.empty())) ? row : first;
        }
        const int mark = first != nullptr ? ColumnOf(table->layout, twin.markColumn) : -1;
        const int status = first != nullptr ? ColumnOf(table->layout, "@") : -1;
        if (first == nullptr || (mark < 0 && !twin.markColumn.empty())) {
            ok = false;
            continue;
        }
        TableRecord* copy = CopyRow(table->layout, first);
        if (mark >= 0) {
            SetCell(table->layout, copy, mark, twin.mark);
        }
        if (status >= 0) {
            SetCell(table->layout, copy, status, "1");
        }
        const std::string number = std::to_string(next++);
        for (const std::string& own : twin.ownNumbers) {
            const int column = ColumnOf(table->layout, own);
            ok = ok && column >= 0;
            if (column >= 0) {
                SetCell(table->layout, copy, column, number);
            }
        }
        const int key = twin.keyColumn.empty() ? -1 : ColumnOf(table->layout, twin.keyColumn);
        if (key >= 0 && form != TwinKey::Alike) {
            const std::string base = Cell(first, key);
            const bool blanks = form == TwinKey::CutFirstWithBlanks || form == TwinKey::CutTwinWithBlanks;
            // Blanks fill the column up to the cut, or the key itself fills it.
            std::string cut = blanks ? base : StoredTwinKey(base, form, width);
            std::string full = cut;
            while (static_cast<int>(full.size()) < width) {
                full += ' ';
            }
            full += "PAST_THE_CUT";
            const bool firstCut = form == TwinKey::CutFirst || form == TwinKey::CutFirstWithBlanks;
            SetCell(table->layout, first, key, firstCut ? longValue(full) : cut);
            if (addTwins) {
                SetCell(table->layout, copy, key, firstCut ? cut : longValue(full));
            }
        }
        if (addTwins) {
            table->rows.push_back(copy);
        } else {
            FreeTableRowBlocks(copy);
            FreeTableRecord(copy);
        }
    }
    char p[kPathChars];
    CopyStringN(p, out.c_str(), kPathChars - 1);
    FileStream* file = ok ? OpenFileStream(nullptr, p, kFileCreate) : nullptr;
    ok = ok && file != nullptr;
    for (const FileTable& t : tables) {
        ok = ok && WriteBeginTable(file, t.name.c_str()) && WriteTableColumns(file, t.layout) &&
             WriteBeginData(file, t.name.c_str());
        for (TableRecord* row : t.rows) {
            ok = ok && WriteTableRow(file, row);
        }
        ok = ok && WriteEndTable(file, t.name.c_str());
    }
    FreeFileTables(tables);
    if (file != nullptr) {
        ok = ok ? CloseFileStream(file) != 0 : (AbandonFileStream(file), false);
    }
    if (!ok || longValues.empty()) {
        return ok;
    }
    std::string text = ReadFile(out);
    for (const auto& [token, value] : longValues) {
        const std::size_t at = text.find("\r\n" + token + "\r\n");
        if (at == std::string::npos) {
            return false;
        }
        text.replace(at + 2, token.size(), value);
    }
    WriteFile(out, text);
    return true;
}

// A table whose rows have a key, for CheckTwinsLeftAside: the twin, a query of the rows of the
// first row's key in the model (M the model, K the key as stored) and the count it must give,
// a query of the rows holding the twin's mark (empty: none), whether warnings name the twin by
// its key (else by its number), and whether the key is one only where the run looks for the
// twin's object by it (a name: a new model takes the twin beside the first row).
struct KeyedTable {
    Twin twin;
    std::string key;
    std::string mark;
    bool labelledByKey = false;
    long keyRows = 1;
    bool keyWhereMatched = false;
};

// A query with the model's id for M and the key for 'K'.
inline std::string KeyedSql(std::string query, long model, const std::string& key) {
    for (std::size_t at = query.find("=M"); at != std::string::npos; at = query.find("=M", at + 1)) {
        if (at + 2 == query.size() || query[at + 2] == ' ' || query[at + 2] == ')') {
            query.replace(at + 1, 1, std::to_string(model));
        }
    }
    const std::size_t at = query.find("'K'");
    return at == std::string::npos ? query : query.replace(at + 1, 1, key);
}

// What a model kind gives the check: its runs, each answered as a user would.
struct TwinRuns {
    std::string dir;
    std::string extension;
    // A consolidation of the file into the model named and coded as given (a new one when the
    // dictionary has none), the model chosen by its id or the file's.
    std::function<int(const std::string& path, const std::string& name, const std::string& code, bool byId)>
        consolidate;
    std::function<int(const std::string& code, const std::string& path)> extract;
    std::function<long(const std::string& code)> model;
    // Answers of the kind's own to the questions of its runs, if any.
    std::function<void()> answer = [] {};
};

// Every table's row given its twin at once, in each form of the twins' keys, and each file
// run three ways: as a new model; matched by id, into a model made from the file without
// the twins and extracted; and matched by key, into such a model from a file whose ids are
// not the dictionary's. After each run the later row of each key is left aside with its
// warning line, the first row's key stands as often as it must, nothing holds the twin's
// mark and the dictionary keeps its invariants (no two rows share a key, no value ends in a
// blank...); but a new model takes a twin whose key is one only where the run looks for its
// object by it. The sample's model row must carry an id no dictionary gives.
inline void CheckTwinsLeftAside(const std::string& sample, const std::vector<KeyedTable>& tables,
                                const TwinRuns& runs) {
    std::vector<Twin> twins;
    for (const KeyedTable& t : tables) {
        twins.push_back(t.twin);
    }
    // Numbers no dictionary of a test gives.
    constexpr long kFirstTwin = 1900000001;
    const TwinKey forms[] = {TwinKey::Alike, TwinKey::CutFirstWithBlanks, TwinKey::CutFirst,
                             TwinKey::CutTwinWithBlanks, TwinKey::CutTwin};
    enum class Kind { NewModel, ById, ByKey };
    int n = 0;
    for (const TwinKey form : forms) {
        SCOPED_TRACE(TwinKeyName(form));
        for (const Kind kind : {Kind::NewModel, Kind::ById, Kind::ByKey}) {
            SCOPED_TRACE(kind == Kind::NewModel ? "a new model" : kind == Kind::ById ? "by id" : "by key");
            const std::string code = "K" + std::to_string(++n);
            const std::string name = "Keys " + code;
            const std::vector<CellEdit> named = {{"QELMODL", "NAME", name}, {"QELMODL", "CODE", code}};
            // Named first: a file read and written again keeps no value longer than its column.
            const std::string own = runs.dir + "/" + code + "-named" + runs.extension;
            const std::string first = runs.dir + "/" + code + "-base" + runs.extension;
            std::string file = runs.dir + "/" + code + runs.extension;
            WriteFile(own, ReadFile(sample));
            ASSERT_TRUE(EditModelFile(own, named));
            ASSERT_TRUE(WriteTwins(own, first, twins, form, false, kFirstTwin));
            ASSERT_TRUE(WriteTwins(own, file, twins, form, true, kFirstTwin));
            automation::AllowUnusedAnswers();
            automation::AnswerMessageBox("create the project", IDYES);
            automation::AnswerMessageBox("Do you want to create it", IDYES);
            runs.answer();
            if (kind != Kind::NewModel) {
                ASSERT_EQ(runs.consolidate(first, name, code, false), 1) << MessagesText();
            }
            if (kind == Kind::ById) {
                file = runs.dir + "/" + code + "-extracted" + runs.extension;
                ASSERT_EQ(runs.extract(code, file), 1) << MessagesText();
                ASSERT_TRUE(WriteTwins(file, file, twins, form, true, kFirstTwin));
            }
            automation::AnswerMessageBox("The consolidation conditions are unusual", IDYES);
            ClearMessagesWindow();
            ASSERT_EQ(runs.consolidate(file, name, code, kind == Kind::ById), 1) << MessagesText();
            automation::ClearAnswers();
            const std::string messages = MessagesText();
            EXPECT_EQ(messages.find("SQL"), std::string::npos) << messages;
            const long model = runs.model(code);
            ASSERT_NE(model, 0) << messages;
            long number = kFirstTwin;
            for (const KeyedTable& t : tables) {
                SCOPED_TRACE(t.twin.table + " by " +
                             (t.twin.keyColumn.empty() ? "parents" : t.twin.keyColumn));
                const std::string key = StoredTwinKey(t.twin.whereValue, form, 30);
                const std::string label = t.labelledByKey ? key : std::to_string(number);
                ++number;
                const bool taken = kind == Kind::NewModel && t.keyWhereMatched;
                EXPECT_EQ(messages.find("Warning: the row " + label + " of the table " + t.twin.table +
                                        " is left aside: ") != std::string::npos,
                          !taken)
                    << messages;
                EXPECT_EQ(QueryNumber(KeyedSql(t.key, model, key)), t.keyRows + (taken ? 1 : 0))
                    << KeyedSql(t.key, model, key);
                if (!t.mark.empty()) {
                    EXPECT_EQ(QueryNumber(KeyedSql(t.mark, model, key)), taken ? 1 : 0)
                        << KeyedSql(t.mark, model, key);
                }
            }
            EXPECT_EQ(DictionaryInvariantBreaks(), std::vector<std::string>{});
        }
    }
}

}  // namespace tq::test
