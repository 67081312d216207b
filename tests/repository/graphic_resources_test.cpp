// A model's fonts, pens, brushes and properties on every backend: found again by their
// descriptors instead of inserted twice, private to their model, read back in order.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "repository/graphic_resources.h"
#include "repository/resource_id_map.h"
#include "tests/repository/model_fixture.h"

namespace tq::test {
namespace {

// Builds font, pen and brush records from plain values, stores them through the find-or-insert
// calls and compares what the cursors read back as one text line per row. The fixture inserts two
// models before each database test, so a check on one can show that the other was left alone. A
// record goes in with a placeholder or empty id and comes back with the dictionary's id, and the
// later comparisons rest on that id. The models must therefore be inserted first, and an id read
// only after its call returned 1. The last test needs no database: it works on the id map, which
// is shared state and is cleared before and after use.
FontRecord Font(const char* face, LONG size, DWORD style) {
    FontRecord f{};
    CopyStringN(f.desc.face, face, 35);
    f.desc.size = size;
    f.desc.style = style;
    f.id = 7;  // the file's number, replaced by the dictionary id
    return f;
}

// The id keeps its initial value here, because the tests look at a pen's id only after
// FindOrInsertPen has returned 1.
PenRecord Pen(DWORD color, DWORD style, LONG width) {
    PenRecord p{};
    p.color = color;
    p.style = style;
    p.width = width;
    return p;
}

// The hatch is pointer-sized, unlike the other two values, so it is taken in that width and
// printed unsigned when the rows are compared.
BrushRecord Brush(DWORD color, DWORD style, ULONG_PTR hatch) {
    BrushRecord b{};
    b.color = color;
    b.style = style;
    b.hatch = hatch;
    return b;
}

// Each reader below opens a cursor, fetches until the fetch returns false and gives one string per
// row, so that a failed comparison prints whole rows. The readers use EXPECT rather than ASSERT
// because a fatal assertion cannot stand in a function that returns a value.
class GraphicResourcesTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested here; otherwise the inserts below would run without a usable database.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        InitRunContext(&run);
        model = ModelHeader("Stock", "STK", projectId, kPhysicalModelClass);
        ASSERT_EQ(InsertModel(nullptr, &model), 1);
        // The second model lies in the same project, so rows can be told apart only by the model
        // they belong to.
        other = ModelHeader("Sales", "SLS", projectId, kPhysicalModelClass);
        ASSERT_EQ(InsertModel(nullptr, &other), 1);
    }
    std::vector<std::string> Fonts(LONG modelId) {
        std::vector<std::string> rows;
        GraphicResourceCursor* c = OpenModelFontsCursor(nullptr, modelId);
        EXPECT_NE(c, nullptr);
        FontRecord f{};
        while (FetchModelFont(nullptr, c, &f)) {
            // The id leads the row, which lets a test check both which record was reused and what
            // was stored in it: a font with id 12 reads "12 Arial 10 1".
            rows.push_back(std::to_string(f.id) + " " + f.desc.face + " " + std::to_string(f.desc.size) +
                           " " + std::to_string(f.desc.style));
        }
        return rows;
    }
    std::vector<std::string> Pens(LONG modelId) {
        std::vector<std::string> rows;
        GraphicResourceCursor* c = OpenModelPensCursor(nullptr, modelId);
        EXPECT_NE(c, nullptr);
        PenRecord p{};
        while (FetchModelPen(nullptr, c, &p)) {
            rows.push_back(std::to_string(p.id) + " " + std::to_string(p.color) + " " +
                           std::to_string(p.style) + " " + std::to_string(p.width));
        }
        return rows;
    }
    std::vector<std::string> Brushes(LONG modelId) {
        std::vector<std::string> rows;
        GraphicResourceCursor* c = OpenModelBrushesCursor(nullptr, modelId);
        EXPECT_NE(c, nullptr);
        BrushRecord b{};
        while (FetchModelBrush(nullptr, c, &b)) {
            rows.push_back(std::to_string(b.id) + " " + std::to_string(b.color) + " " +
                           std::to_string(b.style) + " " + std::to_string(b.hatch));
        }
        return rows;
    }
    std::vector<std::string> Properties(LONG modelId) {
        std::vector<std::string> rows;
        GraphicResourceCursor* c = OpenModelPropertiesCursor(nullptr, modelId);
        EXPECT_NE(c, nullptr);
        // Room for 30 characters and the terminator, which matches the length at which a long
        // property name comes back in the test of properties.
        char name[31];
        LONG value = 0;
        while (FetchModelProperty(nullptr, c, name, &value)) {
            rows.push_back(std::string(name) + "=" + std::to_string(value));
        }
        return rows;
    }
    RunContext run;
    ModelFileHeader model;
    ModelFileHeader other;
};

// Face, size and style decide whether a font is the same. The first call inserts, the second
// returns the id of the first, and the size of 12 makes a third call insert again.
TEST_P(GraphicResourcesTest, TheSameFontIsFoundAgainAndAnotherSizeIsANewRow) {
    FontRecord a = Font("Arial", 10, 1);
    ASSERT_EQ(FindOrInsertFont(nullptr, &run, &model, &a), 1);
    // Font() puts 7 in the id, so a value other than 7 shows that the call wrote the dictionary's
    // id into the record.
    EXPECT_NE(a.id, 7);
    FontRecord again = Font("Arial", 10, 1);
    ASSERT_EQ(FindOrInsertFont(nullptr, &run, &model, &again), 1);
    EXPECT_EQ(again.id, a.id);
    FontRecord bigger = Font("Arial", 12, 1);
    ASSERT_EQ(FindOrInsertFont(nullptr, &run, &model, &bigger), 1);
    EXPECT_NE(bigger.id, a.id);
    // The other model gets its own row for the same font.
    FontRecord elsewhere = Font("Arial", 10, 1);
    ASSERT_EQ(FindOrInsertFont(nullptr, &run, &other, &elsewhere), 1);
    EXPECT_NE(elsewhere.id, a.id);

    // The rows are compared unsorted, so this also fixes the order: the font of size 10 was
    // inserted first and must be read first. The repeated insert must leave no third row.
    EXPECT_EQ(Fonts(model.id), (std::vector<std::string>{std::to_string(a.id) + " Arial 10 1",
                                                         std::to_string(bigger.id) + " Arial 12 1"}));
    EXPECT_EQ(Fonts(other.id).size(), 1u);
}

// A lookup with the full name would miss the shortened stored one and insert a new row at each
// run; equal ids show that both sides are cut alike.
TEST_P(GraphicResourcesTest, LongFaceNamesAreStoredAndMatchedAtThirtyTwoCharacters) {
    const char* longFace = "Abcdefghijklmnopqrstuvwxyz0123456789";  // 36
    FontRecord a = Font(longFace, 9, 2);
    ASSERT_EQ(FindOrInsertFont(nullptr, &run, &model, &a), 1);
    FontRecord again = Font(longFace, 9, 2);
    ASSERT_EQ(FindOrInsertFont(nullptr, &run, &model, &again), 1);
    EXPECT_EQ(again.id, a.id);
    // The 26 letters and the digits 012345 make up the 32 characters that are kept.
    EXPECT_EQ(Fonts(model.id),
              (std::vector<std::string>{std::to_string(a.id) + " " + std::string(longFace, 32) + " 9 2"}));
}

TEST_P(GraphicResourcesTest, PensAndBrushesAreFoundByAllThreeValues) {
    // p2 differs from p1 in its width alone, so a lookup that ignored the width would wrongly
    // return the id of p1.
    PenRecord p1 = Pen(0xFF0000, 1, 2), p1again = Pen(0xFF0000, 1, 2), p2 = Pen(0xFF0000, 1, 3);
    ASSERT_EQ(FindOrInsertPen(nullptr, &run, &model, &p1), 1);
    ASSERT_EQ(FindOrInsertPen(nullptr, &run, &model, &p1again), 1);
    ASSERT_EQ(FindOrInsertPen(nullptr, &run, &model, &p2), 1);
    EXPECT_EQ(p1again.id, p1.id);
    // The colour is printed in decimal: 0xFF0000 is 16711680, and 0xFFFFFF in the brush rows below
    // is 16777215.
    EXPECT_EQ(Pens(model.id), (std::vector<std::string>{std::to_string(p1.id) + " 16711680 1 2",
                                                        std::to_string(p2.id) + " 16711680 1 3"}));

    BrushRecord b1 = Brush(0xFFFFFF, 2, 5), b1again = Brush(0xFFFFFF, 2, 5), b2 = Brush(0xFFFFFF, 2, 6);
    ASSERT_EQ(FindOrInsertBrush(nullptr, &run, &model, &b1), 1);
    ASSERT_EQ(FindOrInsertBrush(nullptr, &run, &model, &b1again), 1);
    ASSERT_EQ(FindOrInsertBrush(nullptr, &run, &model, &b2), 1);
    EXPECT_EQ(b1again.id, b1.id);
    EXPECT_EQ(Brushes(model.id), (std::vector<std::string>{std::to_string(b1.id) + " 16777215 2 5",
                                                           std::to_string(b2.id) + " 16777215 2 6"}));

    // One call has to remove both kinds, keyed by the model's id.
    ASSERT_EQ(DeleteModelResources(nullptr, model.id), 1);
    EXPECT_TRUE(Pens(model.id).empty());
    EXPECT_TRUE(Brushes(model.id).empty());
}

TEST_P(GraphicResourcesTest, PropertiesAreReplacedAsAWhole) {
    ASSERT_EQ(InsertModelProperty(nullptr, &run, &model, "GRID", 1), 1);
    // The same name in the other model has another value, so a delete that reached too far would
    // show in the last check.
    ASSERT_EQ(InsertModelProperty(nullptr, &run, &other, "GRID", 5), 1);
    ASSERT_TRUE(DeleteModelProperties(nullptr, &run, &model));
    ASSERT_EQ(InsertModelProperty(nullptr, &run, &model, "GRID", 0), 1);
    // The name has 34 characters and is read back as its first 30, ending in "PROPERTY_". The
    // negative value checks that the sign survives storage.
    ASSERT_EQ(InsertModelProperty(nullptr, &run, &model, "ZOOM_AND_A_VERY_LONG_PROPERTY_NAME", -3), 1);
    std::vector<std::string> rows = Properties(model.id);
    // Properties are compared without regard to the order in which the database returns them, so
    // the rows are sorted first.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"GRID=0", "ZOOM_AND_A_VERY_LONG_PROPERTY_=-3"}));
    EXPECT_EQ(Properties(other.id), (std::vector<std::string>{"GRID=5"}));
}

TEST_P(GraphicResourcesTest, MissingArgumentsAndEmptyNamesAreRefused) {
    FontRecord f = Font("Arial", 10, 1);
    PenRecord p = Pen(0, 1, 1);
    BrushRecord b = Brush(0, 1, 0);
    // Each call lacks just one argument, so a 0 can be traced to that argument and not to another.
    EXPECT_EQ(FindOrInsertFont(nullptr, nullptr, &model, &f), 0);
    EXPECT_EQ(FindOrInsertFont(nullptr, &run, nullptr, &f), 0);
    EXPECT_EQ(FindOrInsertPen(nullptr, &run, &model, nullptr), 0);
    EXPECT_EQ(FindOrInsertBrush(nullptr, nullptr, &model, &b), 0);
    EXPECT_EQ(FindOrInsertPen(nullptr, nullptr, &model, &p), 0);
    EXPECT_EQ(InsertModelProperty(nullptr, &run, &model, "", 1), 0);
    EXPECT_EQ(InsertModelProperty(nullptr, &run, &model, nullptr, 1), 0);
    EXPECT_FALSE(DeleteModelProperties(nullptr, &run, nullptr));
    // A refused call must also store nothing; a returned 0 alone would not show that.
    EXPECT_TRUE(Fonts(model.id).empty());
    EXPECT_TRUE(Properties(model.id).empty());
}

// The other tests read their cursors to the end. This one stops after the first of two rows, the
// case in which the caller has to close the cursor itself.
TEST_P(GraphicResourcesTest, ACursorClosedEarlyFreesItsRow) {
    FontRecord a = Font("Arial", 10, 1), b = Font("Times", 10, 1);
    ASSERT_EQ(FindOrInsertFont(nullptr, &run, &model, &a), 1);
    ASSERT_EQ(FindOrInsertFont(nullptr, &run, &model, &b), 1);
    GraphicResourceCursor* c = OpenModelFontsCursor(nullptr, model.id);
    ASSERT_NE(c, nullptr);
    FontRecord f{};
    ASSERT_EQ(FetchModelFont(nullptr, c, &f), 1);
    EXPECT_STREQ(f.desc.face, "Arial");
    CloseGraphicResourceCursor(c);
}

INSTANTIATE_TEST_SUITE_P(Backends, GraphicResourcesTest, TQ_DB_BACKENDS);

// The map keeps kinds apart, answers with the first mapping of a number and -1 for a
// number the file never defined.
TEST(ResourceIdMap, MapsEachKindSeparately) {
    // The map is reached without a handle, so mappings left by earlier code in the same process
    // would otherwise answer the lookups below.
    ClearResourceIdMap();
    ASSERT_TRUE(AddResourceIdMapping(nullptr, kResourceFont, 1, 100));
    ASSERT_TRUE(AddResourceIdMapping(nullptr, kResourcePen, 1, 200));
    // A second mapping for font 1 is accepted, yet the lookup must go on answering 100 and not
    // 300.
    ASSERT_TRUE(AddResourceIdMapping(nullptr, kResourceFont, 1, 300));
    const struct {
        LONG kind, fileId, expected;
    } cases[] = {
        {kResourceFont, 1, 100}, {kResourcePen, 1, 200}, {kResourceBrush, 1, -1}, {kResourceFont, 2, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(FindResourceIdMapping(nullptr, c.kind, c.fileId), c.expected) << c.kind << " " << c.fileId;
    }
    ClearResourceIdMap();
    // Font 1 had a mapping a moment ago, so -1 here proves that the clear took effect.
    EXPECT_EQ(FindResourceIdMapping(nullptr, kResourceFont, 1), -1);
}

}  // namespace
}  // namespace tq::test
