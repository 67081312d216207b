// Diagrams of a model and of its sub-models on every backend: one stored value each,
// however often stored, read back byte for byte, and none read as an empty diagram.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "platform/kernel/memory.h"
#include "repository/diagrams.h"
#include "repository/submodels.h"
#include "tests/repository/model_fixture.h"

namespace tq::test {
namespace {

// Copies the bytes into a movable global block, the form the store calls take. No terminating null
// is added, so the length has to travel beside the handle. The caller frees the block.
HGLOBAL Handle(const std::string& bytes) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

// The handle's bytes, and the handle freed.
std::string Take(HGLOBAL h, LONG length) {
    // A missing diagram comes back as a null handle. It gets a text of its own because an empty
    // string would look the same as a stored diagram of zero bytes.
    if (h == nullptr) {
        return "<none>";
    }
    std::string bytes(static_cast<const char*>(GlobalLock(h)), static_cast<size_t>(length));
    GlobalUnlock(h);
    GlobalFree(h);
    return bytes;
}

// Gives each test one inserted model and the number of BLBJ rows it had at the start. The helpers
// wrap the handle calls so that the tests can compare plain strings.
class DiagramsTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it has
        // to be checked here before the database is used.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        InitRunContext(&run);
        model = ModelHeader("Stock", "STK", projectId, kConceptualModelClass);
        ASSERT_EQ(InsertModel(nullptr, &model), 1);
        // Counted after the insert, so that the tests check how many rows a store adds and need
        // not assume that a new model has none.
        baseBlobs = Blobs();
    }
    LONG AddSubmodel(const char* name, const char* code) {
        SubmodelRecord s{};
        CopyStringN(s.name, name, 30);
        CopyStringN(s.code, code, 30);
        s.classId = kConceptualModelClass;
        // ASSERT_EQ returns without a value and would not compile in a function that returns LONG,
        // hence EXPECT_EQ.
        EXPECT_EQ(InsertSubmodel(nullptr, model.id, &s), 1);
        return s.id;
    }
    long Blobs() { return QueryNumber("SELECT COUNT(*) FROM BLBJ WHERE MODL=" + Id(model.id)); }
    bool Store(const std::string& bytes) {
        HGLOBAL h = Handle(bytes);
        bool ok = StoreModelDiagram(nullptr, &run, &model, h, static_cast<LONG>(bytes.size()));
        GlobalFree(h);
        return ok;
    }
    bool StoreSub(LONG submodel, LONG number, const std::string& bytes) {
        HGLOBAL h = Handle(bytes);
        bool ok =
            StoreSubmodelDiagram(nullptr, &run, &model, submodel, number, h, static_cast<LONG>(bytes.size()));
        GlobalFree(h);
        return ok;
    }
    std::string Read() {
        HGLOBAL h = nullptr;
        LONG length = -1;
        // The read answers 1 for a model that exists, even when it has no diagram.
        EXPECT_EQ(ReadModelDiagram(nullptr, model.id, &h, &length), 1);
        return Take(h, length);
    }
    RunContext run;
    ModelFileHeader model;
    long baseBlobs = 0;
};

TEST_P(DiagramsTest, StoringAgainReplacesTheOneValue) {
    EXPECT_EQ(Read(), "<none>");
    const std::string first = "/BEGIN_TABLE QELSYMB\r\nSYMB    N8\r\n/BEGIN_DATA QELSYMB\r\n1\r\n";
    ASSERT_TRUE(Store(first));
    EXPECT_EQ(Blobs(), baseBlobs + 1);
    EXPECT_EQ(Read(), first);
    const std::string second(1000, 'x');
    ASSERT_TRUE(Store(second));
    EXPECT_EQ(Blobs(), baseBlobs + 1);
    EXPECT_EQ(Read(), second);
}

TEST_P(DiagramsTest, EachSubmodelKeepsOneValueWithItsNumber) {
    LONG orders = AddSubmodel("Orders", "ORD"), stock = AddSubmodel("Stock", "STO"),
         empty = AddSubmodel("Empty", "EMP");
    ASSERT_TRUE(StoreSub(orders, 2, "orders one"));
    ASSERT_TRUE(StoreSub(orders, 3, "orders two"));
    ASSERT_TRUE(StoreSub(stock, 4, "stock"));
    // Three stores on two sub-models add two rows: the second store for orders replaces its first.
    EXPECT_EQ(Blobs(), baseBlobs + 2);

    std::map<LONG, LONG> numbers;
    SubmodelDiagramCursor* ids = OpenSubmodelDiagramIdsCursor(nullptr, model.id);
    ASSERT_NE(ids, nullptr);
    LONG submodel = 0, number = 0;
    while (FetchSubmodelDiagramId(nullptr, ids, &submodel, &number)) {
        numbers[submodel] = number;
    }
    // The second store also replaced the number, 2 by 3, and the sub-model without a diagram is
    // still listed, with 0.
    EXPECT_EQ(numbers, (std::map<LONG, LONG>{{orders, 3}, {stock, 4}, {empty, 0}}));

    std::map<LONG, std::string> expected{{orders, "orders two"}, {stock, "stock"}, {empty, "<none>"}};
    std::string got;
    SubmodelDiagramCursor* values = OpenSubmodelDiagramsCursor(nullptr, model.id);
    ASSERT_NE(values, nullptr);
    HGLOBAL h = nullptr;
    LONG length = 0;
    while (FetchSubmodelDiagram(nullptr, values, &h, &length)) {
        got += Take(h, length) + ";";
    }
    // Ordered by sub-model id, which follows insertion.
    EXPECT_EQ(got, expected[orders] + ";" + expected[stock] + ";" + expected[empty] + ";");
}

TEST_P(DiagramsTest, MissingRowsAndArgumentsFail) {
    HGLOBAL h = Handle("abc");
    EXPECT_FALSE(StoreModelDiagram(nullptr, nullptr, &model, h, 3));
    EXPECT_FALSE(StoreModelDiagram(nullptr, &run, &model, nullptr, 3));
    EXPECT_FALSE(StoreSubmodelDiagram(nullptr, &run, &model, 0, 1, h, 3));
    EXPECT_FALSE(StoreSubmodelDiagram(nullptr, &run, &model, 999999, 1, h, 3));
    // A copy of a good header with just its id changed, so that the refusal can come from the
    // missing row and nothing else.
    ModelFileHeader missing = model;
    missing.id = 999999;
    EXPECT_FALSE(StoreModelDiagram(nullptr, &run, &missing, h, 3));
    GlobalFree(h);
    // Both outputs start with values that a failed read must overwrite with null and 0.
    HGLOBAL out = reinterpret_cast<HGLOBAL>(1);
    LONG length = -1;
    EXPECT_EQ(ReadModelDiagram(nullptr, 999999, &out, &length), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(length, 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, DiagramsTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
