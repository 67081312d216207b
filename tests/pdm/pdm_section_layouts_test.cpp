// The physical model's model-file sections: every layout's columns against the file
// format, a row of every section written and read back into its object record, the two
// orders of QELDOMN read alike, and the free hooks of the classes that own long texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cdm/cdm_class_descriptions.h"
#include "cdm/cdm_records.h"
#include "cdm/cdm_section_layouts.h"
#include "foundation/files/file_io.h"
#include "foundation/memory_block.h"
#include "foundation/string_utils.h"
#include "foundation/tabular_file.h"
#include "pdm/pdm_class_descriptions.h"
#include "pdm/pdm_records.h"
#include "pdm/pdm_section_layouts.h"
#include "platform/kernel/memory.h"
#include "repository/class_engine/class_sections.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

using TablePtr = std::unique_ptr<RecordTable, decltype(&DestroyRecordTable)>;

// Columns as "NAME type width" in file order; long texts as "NAME 9".
struct Layout {
    // Serves three roles: the name the section is written under, the stem of the scratch file, and
    // the value the class description's own tag must equal.
    const char* tag;
    // Builds a new layout on each call. The caller owns the result and hands it to
    // DestroyRecordTable, here through TablePtr.
    RecordTable* (*build)();
    const ClassDescription* description;
    // Must match the output of Describe character for character. Adjacent literals join into one
    // string, so a break in the middle of an entry, as in "MLEN 4 " "8|", changes nothing.
    const char* columns;
};

// Drives both the column check and the round trip, so a section added here gets both. The order of
// the columns matters beyond the string comparison: the round trip uses one index for the layout's
// column and for the description's sectionColumns entry.
const Layout kLayouts[] = {
    {"QELMODL", BuildPdmModelSectionLayout, &kPdmModelDescription,
     "@ 3 5|OID 4 8|MODL 4 8|NAME 1 30|CODE 1 30|LABL 1 80|DESC 9|NOTE 9|OPTS 9|DBMS 1 30|FILE 1 30|HEAD 9|"
     "FOOT 9|POID 4 8|PNAM 1 30|PCOD 1 30|USER 1 30|VERS 1 8|CDAT 4 12|MDAT 4 12|EDAT 4 12|ACCS 3 5|NUMR 4 "
     "8"},
    {"QELDOMN", BuildPdmDomainSectionLayout, &kPdmDomainDescription,
     "@ 3 5|OID 4 8|DOMN 4 8|NAME 1 30|CODE 1 30|DTTP 1 30|MLEN 4 8|PREC 3 2|UNIT 1 8|FRMT 1 20|LVAL 1 20|"
     "HVAL 1 20|DVAL 1 30|UPPR 3 1|LOWR 3 1|NMDF 3 1|VALS 9|SOID 4 8|CRUL 9|SRUL 9"},
    {"QELTABL", BuildPdmTableSectionLayout, &kPdmTableDescription,
     "@ 3 5|OID 4 8|TABL 4 8|MODL 4 8|NAME 1 30|CODE 1 30|LABL 1 80|DESC 9|NOTE 9|NBRC 4 8|SOID 4 8|TOBJ 3 5|"
     "COBJ 1 30|OPTS 9|PKOP 9|NUMR 4 8"},
    {"QELCOLN", BuildPdmColumnSectionLayout, &kPdmColumnDescription,
     "@ 3 5|OID 4 8|COLN 4 8|NAME 1 30|CODE 1 30|LABL 1 80|DESC 9|NOTE 9|TABL 4 8|DOMN 4 8|DTTP 1 30|MLEN 4 "
     "8|"
     "PREC 3 2|UNIT 1 8|FRMT 1 20|LVAL 1 20|HVAL 1 20|DVAL 1 30|UPPR 3 1|LOWR 3 1|NMDF 3 1|VALS 9|PRIM 3 1|"
     "FORN 3 1|MAND 3 1|DISP 3 1|SOID 4 8|TOBJ 3 5|COBJ 1 30|CRUL 9|SRUL 9|NUMR 4 8"},
    {"QELREFR", BuildPdmReferenceSectionLayout, &kPdmReferenceDescription,
     "@ 3 5|OID 4 8|REFR 4 8|NAME 1 30|CODE 1 30|DESC 9|NOTE 9|TABL1 4 8|TABL2 4 8|URUL 3 1|DRUL 3 1|MAND 3 "
     "1|"
     "CPRT 3 1|SOID 4 8|TOBJ 3 5|COBJ 1 30|NUMR 4 8"},
    {"QELCCOL", BuildPdmColumnCoupleSectionLayout, &kPdmColumnCoupleDescription,
     "@ 3 5|OID 4 8|CCOL 4 8|COLN1 4 8|COLN2 4 8"},
    {"QELCREF", BuildPdmReferenceCoupleSectionLayout, &kPdmReferenceCoupleDescription,
     "@ 3 5|OID 4 8|CREF 4 8|REFR 4 8|CCOL 4 8|NUMR 4 8"},
    {"QELINDX", BuildPdmIndexSectionLayout, &kPdmIndexDescription,
     "@ 3 5|OID 4 8|INDX 4 8|CODE 1 30|TABL 4 8|PRIM 3 1|FORN 3 1|UNIQ 3 1|CLUS 3 1|OPTS 9|COBJ 1 30|NUMR 4 "
     "8"},
    {"QELCIDX", BuildPdmIndexColumnSectionLayout, &kPdmIndexColumnDescription,
     "@ 3 5|OID 4 8|CIDX 4 8|INDX 4 8|COLN 4 8|ASCD 3 1|NUMR 4 8"},
    {"QELAKEY", BuildPdmAlternateKeySectionLayout, &kPdmAlternateKeyDescription,
     "@ 3 5|OID 4 8|AKEY 4 8|NAME 1 30|CODE 1 30|TABL 4 8|OPTS 9|NUMR 4 8"},
    {"QELCKEY", BuildPdmKeyColumnSectionLayout, &kPdmKeyColumnDescription,
     "@ 3 5|OID 4 8|CKEY 4 8|AKEY 4 8|COLN 4 8|NUMR 4 8"},
    {"QELTRGR", BuildPdmTriggerSectionLayout, &kPdmTriggerDescription,
     "@ 3 5|TEMP 1 30|TEXT 9|NAME 1 30|TABL 4 8|ALWS 3 1"},
    {"QELPROC", BuildPdmProcedureSectionLayout, &kPdmProcedureDescription,
     "@ 3 5|OID 4 8|PROC 4 8|NAME 1 30|CODE 1 30|LABL 1 80|DESC 9|NOTE 9|TEXT 9|FUNC 3 1|NUMR 4 8"},
    {"QELVIEW", BuildPdmViewSectionLayout, &kPdmViewDescription,
     "@ 3 5|OID 4 8|VIEW 4 8|NAME 1 30|CODE 1 30|LABL 1 80|DESC 9|NOTE 9|LOBJ 9|QURY 9|UPDT 3 1|GENE 3 1|"
     "CHCK 3 1|NUMR 4 8"},
    {"QELRULE", BuildPdmRuleSectionLayout, &kPdmRuleDescription,
     "@ 3 5|OID 4 8|RULE 4 8|NAME 1 30|CODE 1 30|LABL 1 80|DESC 9|NOTE 9|TYPE 3 5|FLAG 3 5|CEXP 9|SEXP 9|"
     "LOBJ 9|SOID 4 8|COBJ 1 30|NUMR 4 8"},
    {"QELTSPC", BuildPdmTablespaceSectionLayout, &kPdmTablespaceDescription,
     "@ 3 5|OID 4 8|TSPC 4 8|NAME 1 30|CODE 1 30|LABL 1 80|DESC 9|NOTE 9|OPTS 9|NUMR 4 8"},
    {"QELSTOR", BuildPdmStorageSectionLayout, &kPdmStorageDescription,
     "@ 3 5|OID 4 8|STOR 4 8|NAME 1 30|CODE 1 30|LABL 1 80|DESC 9|NOTE 9|OPTS 9|NUMR 4 8"},
};

// Renders a layout in the notation of Layout::columns, with the numeric cell type and no width for
// long texts. A layout of a 5-wide column "@" of type 3 and a long text DESC gives "@ 3 5|DESC 9".
std::string Describe(const RecordTable* table) {
    std::string out;
    for (int i = 0; i < CountTableColumns(table); ++i) {
        const ColumnDef* c = GetTableColumn(table, i);
        out += (i ? "|" : "") + std::string(c->name) + " " + std::to_string(c->type);
        if (c->type != CELL_LONGTEXT) {
            out += " " + std::to_string(c->displayWidth);
        }
    }
    return out;
}

std::string TextOf(HGLOBAL h) {
    if (h == nullptr) {
        return "<none>";
    }
    // The string is built while the block is locked, because the pointer must not be used after
    // GlobalUnlock.
    std::string s(static_cast<const char*>(GlobalLock(h)));
    GlobalUnlock(h);
    return s;
}

TEST(PdmSectionLayouts, EachLayoutHasTheFileColumnsInOrder) {
    for (const Layout& l : kLayouts) {
        TablePtr table(l.build(), DestroyRecordTable);
        ASSERT_NE(table, nullptr) << l.tag;
        EXPECT_EQ(Describe(table.get()), l.columns) << l.tag;
        EXPECT_STREQ(l.description->sectionTag, l.tag);
        // Compares addresses, not contents: the lookup by class id has to return the very
        // description object listed in the table.
        EXPECT_EQ(FindPdmClassDescription(l.description->classId), l.description);
    }
    // The conceptual domain shares the QELDOMN section with the physical one but has its own class
    // id, which the physical lookup must not resolve.
    EXPECT_EQ(FindPdmClassDescription(kCdmDomainClass), nullptr);
}

// A distinct value per column that fills the column's width: texts to the last character
// (with one that code page 850 has to carry), numbers with as many digits as fit.
std::string CellValue(const ColumnDef* c, int column) {
    if (c->type == CELL_TEXT) {
        // The index goes in before the padding so that it survives. VERS, column 17 of QELMODL
        // with width 8, becomes "VERS", the E9 byte, "17" and a single "x".
        std::string text = std::string(c->name) + "\xE9" + std::to_string(column);
        text.resize(static_cast<std::size_t>(c->displayWidth), 'x');
        return text;
    }
    if (c->type == CELL_LONGTEXT) {
        // The line break inside the text checks that a long text spanning lines comes back whole.
        return std::string(c->name) + " line one\r\nline two " + std::to_string(column);
    }
    // 16-bit fields take four digits at most.
    const int width = std::min(c->displayWidth, c->type == CELL_INT ? 4 : 9);
    // The first digit runs from 1 to 9 and is never 0, since a leading zero would be lost when the
    // number is turned back into text for comparison.
    std::string digits = std::to_string(column % 9 + 1);
    while (static_cast<int>(digits.size()) < width) {
        // Each added digit equals the length so far. POID, column 13 of QELMODL with width 8,
        // starts with 13 % 9 + 1 = 5 and grows to "51234567"; a one-wide flag at the same index
        // stays "5".
        digits += static_cast<char>('0' + digits.size() % 10);
    }
    return digits;
}

class PdmSectionRoundTrip : public ::testing::Test {
protected:
    // Writes the row as the only row of its section, and reads the section back with the
    // reader's layout.
    TableRecord* WriteAndRead(RecordTable* table, const char* tag, TableRecord* row,
                              RecordTable* reader = nullptr) {
        reader = reader ? reader : table;
        std::strcpy(path_, (dir_ + "/" + tag + ".pdm").c_str());
        FileStream* out = OpenFileStream(nullptr, path_, kFileCreate);
        EXPECT_NE(out, nullptr);
        // The section has to be written in this order: table start, column definitions, data
        // start, rows, table end. The && chain stops at the first step that fails.
        EXPECT_TRUE(WriteBeginTable(out, tag) && WriteTableColumns(out, table) && WriteBeginData(out, tag) &&
                    WriteTableRow(out, row) && WriteEndTable(out, tag));
        // Closed before the same path is opened for reading, so the reader works on a finished
        // file.
        CloseFileStream(out);
        FileStream* in = OpenFileStream(nullptr, path_, kFileRead);
        EXPECT_NE(in, nullptr);
        char name[64] = {};
        EXPECT_EQ(NextTableName(in, name), 1);
        EXPECT_STREQ(name, tag);
        // Matches the file's column definitions to the reader's layout. Just a positive result is
        // required, because the two layouts may differ in order and in columns, as the two domain
        // sections do.
        EXPECT_GT(ReadTableColumns(in, tag, reader), 0);
        // Built from the reader's layout, so cell indexes in the returned record follow the
        // reader, not the table that wrote the file.
        TableRecord* back = NewTableRecord(reader);
        EXPECT_EQ(ReadTableRow(in, tag, back), 1);
        CloseFileStream(in);
        return back;
    }
    std::string dir_ = MakeScratchDir();
    char path_[kPathChars] = {};
};

// Each section goes from generated cells to a file, back into a row, and through
// LoadClassSectionRow into an object record, whose fields are then compared with the generated
// values.
TEST_F(PdmSectionRoundTrip, EverySectionRowComesBackIntoTheFieldsOfItsRecord) {
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.tag);
        TablePtr table(l.build(), DestroyRecordTable);
        const int columns = CountTableColumns(table.get());
        TableRecord* row = NewTableRecord(table.get());
        std::vector<HGLOBAL> written;
        for (int i = 0; i < columns; ++i) {
            const ColumnDef* c = GetTableColumn(table.get(), i);
            if (c->type == CELL_LONGTEXT) {
                // The test keeps its own list of these handles, because freeing the row record
                // does not release them; they are freed one by one after the row is gone.
                written.push_back(CopyTextToGlobalHandle(CellValue(c, i).c_str()));
                SetRecordCellHandle(row, i, written.back());
            } else {
                ASSERT_TRUE(SetRecordCellFromText(row, i, CellValue(c, i).c_str())) << c->name;
            }
        }
        TableRecord* back = WriteAndRead(table.get(), l.tag, row);
        FreeTableRecord(row);
        for (HGLOBAL h : written) {
            FreeGlobalHandle(h);
        }

        // A zeroed buffer of the size the description gives stands in for the concrete record
        // type, so one loop can serve all classes. Fields are reached through the description
        // instead of struct members.
        std::vector<BYTE> record(l.description->recordSize, 0);
        auto* object = reinterpret_cast<ObjectHeader*>(record.data());
        LONG parents[3] = {};
        ASSERT_EQ(LoadClassSectionRow(*l.description, back, object, parents), 1);
        for (int i = 0; i < columns; ++i) {
            // Relies on sectionColumns having the same order as the layout; a column moved in one
            // of them alone would compare the wrong field.
            const SectionColumn& c = l.description->sectionColumns[static_cast<std::size_t>(i)];
            const std::string value = CellValue(GetTableColumn(table.get(), i), i);
            const BYTE* at = FieldAddress(object, c.field);
            SCOPED_TRACE(c.name);
            // A nonzero parent is a 1-based slot in the parents array: the id is delivered there
            // and not in the record, so parent 1 is read from parents[0].
            if (c.parent != 0) {
                EXPECT_EQ(std::to_string(parents[c.parent - 1]), value);
                continue;
            }
            switch (c.field.kind) {
                case FieldKind::Text:
                    // A text field keeps one byte for the terminator, so the expected value is cut
                    // to size - 1 characters. A field of 9 bytes would hold the first 8
                    // characters.
                    EXPECT_EQ(std::string(reinterpret_cast<const char*>(at)),
                              value.substr(0, c.field.size - 1u));
                    break;
                case FieldKind::Long: {
                    std::int32_t v;
                    // Copied out with memcpy because the field is just a byte address here; this
                    // avoids assumptions about alignment and type.
                    std::memcpy(&v, at, sizeof v);
                    EXPECT_EQ(std::to_string(v), value);
                    break;
                }
                case FieldKind::Short: {
                    std::int16_t v;
                    std::memcpy(&v, at, sizeof v);
                    EXPECT_EQ(std::to_string(v), value);
                    break;
                }
                case FieldKind::Handle: {
                    HGLOBAL h;
                    std::memcpy(&h, at, sizeof h);
                    EXPECT_EQ(TextOf(h), value);
                    // The object record's text is released here, field by field, since no class
                    // free hook runs in this test.
                    FreeGlobalHandle(h);
                    break;
                }
                case FieldKind::None: {
                    // Not read into the record; the cell still came back.
                    char text[128] = {};
                    // Long text cells hold a handle and are compared through TextOf; other cells
                    // are formatted to text. The buffer has room for the widest text column in the
                    // table, 80 characters.
                    if (!IsHandleCellType(GetTableColumn(table.get(), i)->type)) {
                        FormatRecordCell(back, i, text, sizeof text - 1);
                        EXPECT_EQ(std::string(text), value);
                    } else {
                        EXPECT_EQ(TextOf(GetRecordCellHandle(back, i)), value);
                    }
                    break;
                }
            }
        }
        // The blocks go first, because the record holds the handles needed to find them.
        FreeTableRowBlocks(back);
        FreeTableRecord(back);
    }
}

// The conceptual QELDOMN ends with CRUL, SRUL, VALS, the physical one with VALS, SOID,
// CRUL, SRUL; each reads a file written in the other's order.
TEST_F(PdmSectionRoundTrip, TheConceptualAndThePhysicalDomainSectionsReadEachOther) {
    struct Direction {
        RecordTable* (*writeWith)();
        RecordTable* (*readWith)();
    };
    // The first pass reads a conceptual file with the physical layout, the second a physical file
    // with the conceptual layout.
    for (const Direction& d : {Direction{BuildCdmDomainSectionLayout, BuildPdmDomainSectionLayout},
                               Direction{BuildPdmDomainSectionLayout, BuildCdmDomainSectionLayout}}) {
        TablePtr writer(d.writeWith(), DestroyRecordTable);
        TableRecord* row = NewTableRecord(writer.get());
        HGLOBAL texts[3] = {CopyTextToGlobalHandle("A\r\nB"), CopyTextToGlobalHandle("x > 0"),
                            CopyTextToGlobalHandle("check(x)")};
        // Paired by index with texts above: VALS gets the two-line list, CRUL "x > 0", SRUL
        // "check(x)".
        const char* names[3] = {"VALS", "CRUL", "SRUL"};
        for (int i = 0; i < CountTableColumns(writer.get()); ++i) {
            const std::string name = GetTableColumn(writer.get(), i)->name;
            for (int t = 0; t < 3; ++t) {
                // Cells are found by name, since the position of the three texts differs between
                // the layouts. A fixed index would put a text into the wrong column in one of the
                // directions.
                if (name == names[t]) {
                    SetRecordCellHandle(row, i, texts[t]);
                }
            }
            if (name == "CODE") {
                SetRecordCellFromText(row, i, "D_CODE");
            } else if (name == "MLEN") {
                // A number next to the texts shows that ordinary columns also land in their fields
                // when the two orders differ.
                SetRecordCellFromText(row, i, "12");
            } else if (name == "SOID") {
                // Takes effect just when the physical layout writes. The conceptual reader must
                // then get past a column it does not have and still read CRUL and SRUL, which
                // follow it.
                SetRecordCellFromText(row, i, "4711");
            }
        }
        TablePtr reader(d.readWith(), DestroyRecordTable);
        TableRecord* back = WriteAndRead(writer.get(), "QELDOMN", row, reader.get());
        // The reader's layout decides which record type and description the row is loaded into.
        if (d.readWith == BuildPdmDomainSectionLayout) {
            PdmDomainRecord domain{};
            ASSERT_EQ(LoadClassSectionRow(kPdmDomainDescription, back, &domain.header, nullptr), 1);
            EXPECT_STREQ(domain.header.code, "D_CODE");
            EXPECT_EQ(domain.MLEN, 12);
            EXPECT_EQ(domain.SOID, 0);  // the conceptual file has none
            EXPECT_EQ(TextOf(domain.VALS), "A\r\nB");
            EXPECT_EQ(TextOf(domain.CRUL), "x > 0");
            EXPECT_EQ(TextOf(domain.SRUL), "check(x)");
            // Releases VALS, CRUL and SRUL of the loaded record; the handles used for writing are
            // separate and are freed below.
            FreePdmDomainTexts(&domain.header);
        } else {
            CdmDomainRecord domain{};
            ASSERT_EQ(LoadClassSectionRow(kCdmDomainDescription, back, &domain.header, nullptr), 1);
            EXPECT_STREQ(domain.header.code, "D_CODE");
            // The conceptual record nests these fields in its domain member, while the physical
            // record has them at the top level.
            EXPECT_EQ(domain.domain.MLEN, 12);
            EXPECT_EQ(TextOf(domain.domain.VALS), "A\r\nB");
            EXPECT_EQ(TextOf(domain.domain.CRUL), "x > 0");
            EXPECT_EQ(TextOf(domain.domain.SRUL), "check(x)");
            FreeCdmDomainTexts(&domain.header);
        }
        FreeTableRecord(row);
        // The written texts belong to the test, so they are freed after the row that refers to
        // them.
        for (HGLOBAL h : texts) {
            FreeGlobalHandle(h);
        }
        FreeTableRowBlocks(back);
        FreeTableRecord(back);
    }
}

TEST(PdmFreeHooks, ReleaseEachTextOnceAndRefuseNoRecord) {
    struct Case {
        int (*hook)(ObjectHeader*);
        std::size_t size;
        // Byte offsets of the handles the hook must release and set to null. The header's
        // description and annotation are left out on purpose: the hook has to leave them alone.
        std::vector<std::size_t> offsets;
    };
    // The storage hook is run on a PdmTablespaceRecord, the same record type as the tablespace
    // hook.
    const Case cases[] = {
        {FreePdmDomainTexts,
         sizeof(PdmDomainRecord),
         {offsetof(PdmDomainRecord, VALS), offsetof(PdmDomainRecord, CRUL), offsetof(PdmDomainRecord, SRUL)}},
        {FreePdmTableTexts,
         sizeof(PdmTableRecord),
         {offsetof(PdmTableRecord, OPTS), offsetof(PdmTableRecord, PKOP)}},
        {FreePdmColumnTexts,
         sizeof(PdmColumnRecord),
         {offsetof(PdmColumnRecord, VALS), offsetof(PdmColumnRecord, CRUL), offsetof(PdmColumnRecord, SRUL)}},
        {FreePdmIndexTexts, sizeof(PdmIndexRecord), {offsetof(PdmIndexRecord, OPTS)}},
        {FreePdmAlternateKeyTexts, sizeof(PdmAlternateKeyRecord), {offsetof(PdmAlternateKeyRecord, OPTS)}},
        {FreePdmTriggerTexts, sizeof(PdmTriggerRecord), {offsetof(PdmTriggerRecord, TEXT)}},
        {FreePdmProcedureTexts, sizeof(PdmProcedureRecord), {offsetof(PdmProcedureRecord, TEXT)}},
        {FreePdmViewTexts,
         sizeof(PdmViewRecord),
         {offsetof(PdmViewRecord, QURY), offsetof(PdmViewRecord, LOBJ)}},
        {FreePdmRuleTexts,
         sizeof(PdmRuleRecord),
         {offsetof(PdmRuleRecord, CEXP), offsetof(PdmRuleRecord, SEXP), offsetof(PdmRuleRecord, LOBJ)}},
        {FreePdmTablespaceTexts, sizeof(PdmTablespaceRecord), {offsetof(PdmTablespaceRecord, OPTS)}},
        {FreePdmStorageTexts, sizeof(PdmTablespaceRecord), {offsetof(PdmTablespaceRecord, OPTS)}},
    };
    for (const Case& c : cases) {
        // Pass -1 sets all texts, and each later pass leaves one out. Three offsets give four
        // passes; a single offset gives one pass with the text and one with nothing to release.
        for (int skip = -1; skip < static_cast<int>(c.offsets.size()); ++skip) {
            // A fresh zeroed record for each pass, so the skipped handle is null and nothing
            // carries over from the pass before.
            std::vector<BYTE> record(c.size, 0);
            auto* head = reinterpret_cast<ObjectHeader*>(record.data());
            head->description = CopyTextToGlobalHandle("kept");
            head->annotation = CopyTextToGlobalHandle("kept too");
            // Every text set but the one skipped.
            for (std::size_t i = 0; i < c.offsets.size(); ++i) {
                if (static_cast<int>(i) != skip) {
                    HGLOBAL h = CopyTextToGlobalHandle("text");
                    std::memcpy(record.data() + c.offsets[i], &h, sizeof h);
                }
            }
            // The hook reports 1 for any record it is given, even when one or all of its texts are
            // missing.
            EXPECT_EQ(c.hook(head), 1);
            for (std::size_t offset : c.offsets) {
                HGLOBAL h;
                std::memcpy(&h, record.data() + offset, sizeof h);
                // Null is required for the skipped text as well as the released ones. Clearing the
                // handles is what keeps the second call below from freeing the same block twice.
                EXPECT_EQ(h, nullptr);
            }
            EXPECT_EQ(c.hook(head), 1);  // a second call finds nothing to release
            EXPECT_EQ(TextOf(head->description), "kept");
            EXPECT_EQ(TextOf(head->annotation), "kept too");
            // The hook left these two in place, so the test frees them itself.
            FreeGlobalHandle(head->description);
            FreeGlobalHandle(head->annotation);
        }
        // Without a record the hook returns 0, which sets this case apart from a record that has
        // no texts.
        EXPECT_EQ(c.hook(nullptr), 0);
    }
}

}  // namespace
}  // namespace tq::test
