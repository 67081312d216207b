// Diagram tables written through the real tabular writer and read back into the graph
// editor test host: rows of symbols, resources and properties, foreign tables between them,
// objects of a mergeable class that the host's creator shows as plain symbols.
#pragma once

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "diagram/diagram_sections.h"
#include "diagram/merged_chains.h"
#include "diagram/model_objects.h"
#include "diagram/object_symbols.h"
#include "foundation/hash_table.h"
#include "foundation/pictures.h"
#include "foundation/tabular_file.h"
#include "platform/kernel/memory.h"
#include "repository/graphic_sections.h"
#include "repository/section_cells.h"
#include "tests/diagram/graph_editor_host.h"
#include "tests/support/test_env.h"

namespace tq::test {

// One symbol row.
struct SymRow {
    // The id other rows refer to: sid1 and sid2 of a link, and csid of a member of a group, hold
    // the sid of another row.
    LONG sid = 0;
    LONG tsym = SYMBOL_CLASS_RECTANGLE;
    LogRect rect{0, 0, 1000, 1000};
    // File number of the model object the row stands for. It is looked up among the objects
    // registered with Object(); 0 leaves the row without one.
    LONG oid = 0;
    LONG ssym = 0;
    LONG csid = 0;
    LONG sid1 = 0;
    LONG sid2 = 0;
    // Rows of one chain share clnd, and clnn gives a member its place in the chain.
    LONG clnd = 0;
    LONG clnn = 0;
    LONG status = 0;
    LONG pens = 0;
    LONG brsh = 0;
    LONG ctxt = 0;
    LONG font = 0;
    LONG just = 0;
    // The id of the sub-model graph the row belongs to, matched against the first column of the
    // QELSUBG rows.
    LONG grph = 0;
    LONG sarr = 0;  // arrow shape + 1 at the start, middle and end of an open line
    LONG carr = 0;
    LONG tarr = 0;
    std::vector<POINT> points;
    std::optional<LONG> nbpt;      // the number of points unless given
    std::vector<BYTE> pointBytes;  // replaces the points' bytes when not empty
    std::string text;
    std::vector<BYTE> dib;
    bool picture = false;  // a picture filled black in PICT
};

// Serves both as the id the class is registered under and as the tsym of object rows.
inline constexpr DWORD kMergeableClass = 40;

// A test first registers the objects its rows name, then calls Begin(), the table writers in the
// order the tables should have in the file, and last one of Read(), ReadEdited() or End(). Begin()
// opens stream_ for writing; the closing call shuts it and opens the same path as file_, so a test
// writes one file and reads it back.
class SectionsHost : public GraphEditorHost {
protected:
    void SetUp() override {
        GraphEditorHost::SetUp();
        SymbolClassRecord r;
        // The defaults go in first, so that the fields set below override them.
        InitSymbolClassDefaults(&r);
        r.classId = kMergeableClass;
        std::strncpy(r.name, "Entity", sizeof r.name - 1);
        r.instanceSize = sizeof(MergedSymbol);
        r.canMerge = 1;
        r.canCopy = 1;
        // A failed assertion here ends SetUp and googletest skips the test body, but TearDown
        // still runs, so it must cope with a half-built fixture.
        ASSERT_EQ(RegisterSymbolClass(&r), 1);
        ASSERT_EQ(CreateLoadIdMaps(), 1);
        path_ = MakeScratchDir() + "/diagram.cdm";
    }
    void TearDown() override {
        // file_ stays null in a test that never opens its file for reading, such as one that hands
        // a record straight to ReadSymbolRow.
        if (file_ != nullptr)
            CloseFileStream(file_);
        // The id maps, the accept-all switch and the state of the reader are not members of the
        // fixture, so they would carry over into the next test if they were not reset here. This
        // comes before the base class takes down the window and the document.
        FreeLoadIdMaps();
        SetAcceptAllGraphRows(0);
        tq::ResetDiagramSectionsState();
        GraphEditorHost::TearDown();
    }

    // The host's creator: a plain symbol of the mergeable class for any object row.
    static SymbolInstance* Creator(HWND, GraphWindowDocument*, TableRecord*, int, const LogRect* rect,
                                   GraphicObject*, SymbolInstance*, SymbolInstance*, POINT*, int) {
        // The object is not used here, so a test that finds the right object on a symbol has seen
        // the reader's own linking, not the creator's.
        return CreateSymbol(kMergeableClass, rect);
    }

    // An object of the model under file number oid, known to load id map 1.
    GraphicObject* Object(LONG oid) {
        GraphicObject* object = CreateModelObject(model, 1);
        object->fileNumber = oid;
        // The oid cell of a row is resolved through this map, so the object has to be registered
        // before the file is read.
        PutLoadIdObject1(oid, object);
        return object;
    }

    // --- writing ---------------------------------------------------------------------
    void Begin() {
        stream_ = OpenFileStream(nullptr, path_.data(), kFileCreate);
        ASSERT_NE(stream_, nullptr);
    }
    // The name can be changed because the symbols of sub-model graphs are written as QELSUBS with
    // the same columns as QELSYMB.
    void Symbols(const std::vector<SymRow>& rows, const char* name = "QELSYMB") {
        // The widths are raised before WriteTableColumns puts the layout into the file. Twelve
        // characters hold any LONG, since the longest, -2147483648, takes eleven.
        tq::RecordTablePtr layout(BuildSymbolRecordLayout());
        // Wide enough for the values another tool might write.
        for (int i = 0; i < CountTableColumns(layout.get()); ++i)
            GetTableColumn(layout.get(), i)->displayWidth = 12;
        WriteBeginTable(stream_, name);
        WriteTableColumns(stream_, layout.get());
        WriteBeginData(stream_, name);
        tq::TableRecordPtr record(NewTableRecord(layout.get()));
        for (const SymRow& s : rows) {
            // One record serves all rows, so cells of the row before must not show through where
            // this row sets nothing.
            ResetRecordCells(record.get());
            Fill(record.get(), s);
            EXPECT_EQ(WriteTableRow(stream_, record.get()), 1);
            // The blocks Fill allocated are needed until the row is written and belong to nobody
            // afterwards. The four block cells are then cleared, so that no stale handle reaches
            // the next row or the release of the record.
            FreeTableRowBlocks(record.get());
            for (int c : {kSymbLspt, kSymbText, kSymbPict, kSymbBtmp})
                tq::SetRecordCellHandle(record.get(), c, nullptr);
        }
        WriteEndTable(stream_, name);
    }
    // Each pair is a property name and its value; the print scale is given in percent, so
    // {"PRNSCALE", 50} reads back as 0.5.
    void Properties(const std::vector<std::pair<std::string, LONG>>& rows) {
        Table(
            "QELPROP", BuildPropertyRecordLayout(),
            [&](TableRecord* record, std::size_t i) {
                SetRecordCellFromText(record, kPropName, rows[i].first.c_str());
                SetRecordCellLong(record, kPropValue, rows[i].second);
            },
            rows.size());
    }
    // Each pair is the id a symbol row names in its font cell and the face name. Size and style
    // are the same for every row.
    void Fonts(const std::vector<std::pair<LONG, std::string>>& rows) {
        Table(
            "QELFONT", BuildFontRecordLayout(),
            [&](TableRecord* record, std::size_t i) {
                SetRecordCellInt(record, kFontId, rows[i].first);
                SetRecordCellFromText(record, kFontFace, rows[i].second.c_str());
                SetRecordCellInt(record, kFontSize, 12);
                SetRecordCellInt(record, kFontStyle, 2);
            },
            rows.size());
    }
    // Each pair is the id a symbol row names in its pens cell and a COLORREF, where 0x0000FF is
    // red.
    void Pens(const std::vector<std::pair<LONG, DWORD>>& rows) {
        Table(
            "QELPENS", BuildPenRecordLayout(),
            [&](TableRecord* record, std::size_t i) {
                SetRecordCellInt(record, kPenId, rows[i].first);
                SetRecordCellInt(record, kPenStyle, 1);
                SetRecordCellLong(record, kPenColor, static_cast<LONG>(rows[i].second));
                SetRecordCellInt(record, kPenWidth, 1);
            },
            rows.size());
    }
    // Each row holds the id of the graph, the id of the sub-model it shows and the id of its
    // object. {500, 900, 7} gives sub-model 900 a graph with symbolId 500 and objectId 7.
    void SubGraphs(const std::vector<std::array<LONG, 3>>& rows) {
        Table(
            "QELSUBG", BuildSubGraphRecordLayout(),
            [&](TableRecord* record, std::size_t i) {
                SetRecordCellLong(record, kSubgSubg, rows[i][0]);
                SetRecordCellLong(record, kSubgSubm, rows[i][1]);
                SetRecordCellLong(record, kSubgSgid, rows[i][2]);
            },
            rows.size());
    }
    // A table no diagram reader knows.
    void Foreign(const char* name) {
        // The columns are those of the property table, so the name alone makes the table foreign.
        Table(
            name, BuildPropertyRecordLayout(),
            [](TableRecord* record, std::size_t) { SetRecordCellFromText(record, kPropName, "X"); }, 1);
    }
    // The writer is closed before the file is opened again, so that what it still buffers reaches
    // the file. file_ then stays open until TearDown, which lets a test look at what the reader
    // left unread.
    FileStream* End() {
        CloseFileStream(stream_);
        stream_ = nullptr;
        file_ = OpenFileStream(nullptr, path_.data(), kFileRead);
        EXPECT_NE(file_, nullptr);
        return file_;
    }
    // Goes on from the place where the reader stopped in file_, so it tells which table was left
    // for the next reader.
    std::string NextTable() {
        char name[TABLE_NAME_CHARS + 1] = {};
        return NextTableName(file_, name) ? name : "<end>";
    }

    // End() is evaluated as an argument, so the file is finished and reopened before the reader
    // starts.
    int Read(int update = 0, int merge = 0) {
        return ReadDiagramSections(window, End(), document, document->graph, update, merge, Creator);
    }
    // Read() of the file with its first `from` made `to`: values as another tool writes them.
    int ReadEdited(const std::string& from, const std::string& to) {
        // Takes the place of End() as well: it closes the writer, changes the text on disk and
        // opens the result. When the text to replace is not found, the expectation reports it and
        // the file is read unchanged.
        CloseFileStream(stream_);
        stream_ = nullptr;
        std::string text = ReadFile(path_);
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        WriteFile(path_, at == std::string::npos ? text : text.replace(at, from.size(), to));
        file_ = OpenFileStream(nullptr, path_.data(), kFileRead);
        EXPECT_NE(file_, nullptr);
        return ReadDiagramSections(window, file_, document, document->graph, 0, 0, Creator);
    }

    // Children of the graph by their ids.
    std::vector<LONG> ChildIds() const {
        // Keeps the order in which the graph lists its children, which the tests compare along
        // with the ids.
        std::vector<LONG> ids;
        for (SymbolInstance* s : Children())
            ids.push_back(s->symbolId);
        return ids;
    }

private:
    template <typename FillRow>
    void Table(const char* name, RecordTable* built, FillRow&& fill, std::size_t count) {
        // Takes over the layout the caller built and frees it on return.
        tq::RecordTablePtr layout(built);
        WriteBeginTable(stream_, name);
        WriteTableColumns(stream_, layout.get());
        WriteBeginData(stream_, name);
        // Declared after the layout, and so released before the layout it was made from.
        tq::TableRecordPtr record(NewTableRecord(layout.get()));
        for (std::size_t i = 0; i < count; ++i) {
            ResetRecordCells(record.get());
            fill(record.get(), i);
            EXPECT_EQ(WriteTableRow(stream_, record.get()), 1);
        }
        WriteEndTable(stream_, name);
    }

    // The copy belongs to the cell it is put in and is freed with the row's blocks. The size must
    // not be 0, because a movable block of no bytes cannot be locked; callers test for empty data
    // first.
    static HGLOBAL Block(const void* bytes, std::size_t size) {
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
        std::memcpy(GlobalLock(h), bytes, size);
        GlobalUnlock(h);
        return h;
    }

    static void Fill(TableRecord* record, const SymRow& s) {
        // Without an explicit nbpt the count follows the points, so two points write 2. A test
        // that sets nbpt to 5 beside two points gets a count its block cannot satisfy.
        const std::pair<int, LONG> cells[] = {
            {kSymbStatus, s.status}, {kSymbSid, s.sid},
            {kSymbTsym, s.tsym},     {kSymbSsym, s.ssym},
            {kSymbCsid, s.csid},     {kSymbSid1, s.sid1},
            {kSymbSid2, s.sid2},     {kSymbClnd, s.clnd},
            {kSymbClnn, s.clnn},     {kSymbRcx1, s.rect.x1},
            {kSymbRcy1, s.rect.y1},  {kSymbRcx2, s.rect.x2},
            {kSymbRcy2, s.rect.y2},  {kSymbPens, s.pens},
            {kSymbBrsh, s.brsh},     {kSymbCtxt, s.ctxt},
            {kSymbFont, s.font},     {kSymbJust, s.just},
            {kSymbGrph, s.grph},     {kSymbOid, s.oid},
            {kSymbSarr, s.sarr},     {kSymbCarr, s.carr},
            {kSymbTarr, s.tarr},     {kSymbNbpt, s.nbpt.value_or(static_cast<LONG>(s.points.size()))},
        };
        for (auto [column, value] : cells)
            SetRecordCellLong(record, column, value);
        if (!s.pointBytes.empty()) {
            tq::SetRecordCellHandle(record, kSymbLspt, Block(s.pointBytes.data(), s.pointBytes.size()));
        } else if (!s.points.empty()) {
            // Each point becomes two 32-bit integers, x before y, so two points make a block of 16
            // bytes.
            std::vector<std::int32_t> xy;
            for (const POINT& p : s.points) {
                xy.push_back(p.x);
                xy.push_back(p.y);
            }
            tq::SetRecordCellHandle(record, kSymbLspt, Block(xy.data(), xy.size() * sizeof(std::int32_t)));
        }
        // The terminating zero is part of the block: "abc" takes 4 bytes.
        if (!s.text.empty())
            tq::SetRecordCellHandle(record, kSymbText, Block(s.text.c_str(), s.text.size() + 1));
        if (!s.dib.empty())
            tq::SetRecordCellHandle(record, kSymbBtmp, Block(s.dib.data(), s.dib.size()));
        if (s.picture)
            tq::SetRecordCellHandle(record, kSymbPict, BlackPicture());
    }

    static HGLOBAL BlackPicture() {
        // A null name keeps the metafile in memory. The rectangle fills the whole 100 by 100
        // window, so the middle of the drawn picture must come out black.
        HDC dc = CreateMetaFile(nullptr);
        SetWindowOrgEx(dc, 0, 0, nullptr);
        SetWindowExtEx(dc, 100, 100, nullptr);
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        Rectangle(dc, 0, 0, 100, 100);
        return NewPictureRecord(2540, 2540, CloseMetaFile(dc));
    }

    std::string path_;
    // Open for writing from Begin() until End() or ReadEdited(), null otherwise.
    FileStream* stream_ = nullptr;
    FileStream* file_ = nullptr;
};

}  // namespace tq::test
