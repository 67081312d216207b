// A large physical model file as the program writes it (2,000 tables with their columns,
// references, indexes and keys, and the graphic sections) read back with the layouts the
// program reads it with, and written out again: the same bytes, every row in place.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "pdm/pdm_class_descriptions.h"
#include "pdm/pdm_section_layouts.h"
#include "repository/graphic_sections.h"
#include "repository/section_layouts.h"
#include "tests/pdm/pdm_file_builder.h"
#include "tests/support/model_file_samples.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

using samples::TablePtr;

// The layout each section of a physical model file is read with, by its tag.
TablePtr ProgramLayout(const std::string& tag) {
    if (tag == "QELHEAD")
        return samples::MakeLayout(samples::HeaderSection());
    if (tag == "QELMODL")
        return TablePtr(BuildPdmModelSectionLayout());
    for (const ClassDescription* d :
         {&kPdmDomainDescription, &kPdmTableDescription, &kPdmColumnDescription, &kPdmReferenceDescription,
          &kPdmColumnCoupleDescription, &kPdmReferenceCoupleDescription, &kPdmIndexDescription,
          &kPdmIndexColumnDescription, &kPdmAlternateKeyDescription, &kPdmKeyColumnDescription,
          &kPdmTriggerDescription, &kPdmProcedureDescription, &kPdmViewDescription, &kPdmRuleDescription,
          &kPdmTablespaceDescription, &kPdmStorageDescription}) {
        if (tag == d->sectionTag)
            return TablePtr(BuildClassSectionLayout(*d));
    }
    const std::map<std::string, RecordTable* (*)()> graphic = {
        {"QELSUBM", CreateObjectListTable},     {"QELFONT", BuildFontRecordLayout},
        {"QELPENS", BuildPenRecordLayout},      {"QELBRSH", BuildBrushRecordLayout},
        {"QELPROP", BuildPropertyRecordLayout}, {"QELSYMB", BuildSymbolRecordLayout},
    };
    auto it = graphic.find(tag);
    return it == graphic.end() ? TablePtr() : TablePtr(it->second());
}

FileStream* Open(const std::string& path, int mode) {
    char p[kPathChars];
    std::snprintf(p, sizeof p, "%s", path.c_str());
    return OpenFileStream(nullptr, p, mode);
}

TEST(PdmGeneratedFile, AModelOf2000TablesReadsBackAndWritesOutByteForByte) {
    const std::string dir = MakeScratchDir();
    const std::string path = dir + "/generated.pdm";
    const std::string again = dir + "/again.pdm";
    ASSERT_TRUE(GeneratePdmModelFile(path, 2000));

    samples::ReadModel model;
    FileStream* in = Open(path, kFileRead);
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(samples::ReadModelFileWith(in, model, ProgramLayout), 1);
    EXPECT_EQ(IsTableFileCut(in), 0);
    CloseFileStream(in);

    std::map<std::string, int> rows;
    for (const auto& t : model.tables)
        rows[t.name] = CountTableRows(t.rows.get());
    EXPECT_EQ(rows["QELTABL"], 2000);
    EXPECT_EQ(rows["QELCOLN"], 2000 * 3 - 1);  // a key and a name each, a parent's key but the first
    EXPECT_EQ(rows["QELREFR"], 1999);

    FileStream* out = Open(again, kFileCreate);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(samples::WriteReadModel(out, model), 1);
    ASSERT_EQ(CloseFileStream(out), 1);
    const std::string written = ReadFile(path), back = ReadFile(again);
    ASSERT_EQ(back.size(), written.size());
    EXPECT_TRUE(back == written) << "first difference at byte "
                                 << std::mismatch(back.begin(), back.end(), written.begin()).first -
                                        back.begin();
}

}  // namespace
}  // namespace tq::test
