// A model's dictionary rows edited by hand or by another program, and what an extraction and a
// comparison of the model must say about each edit. The conceptual and the physical model
// tests run their own tables of edits through these.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "dictionary_db/cursor.h"
#include "dictionary_db/long_texts.h"
#include "foundation/messages/messages_window.h"
#include "platform/kernel/memory.h"
#include "tests/pdm/model_file_sections.h"

namespace tq::test {

// One edit of the dictionary: statements whose {NAME}s are ids of the model, and an object
// list stored anew (null: none); what the extraction and the comparison must say about it.
struct DictionaryEdit {
    const char* what;
    std::vector<std::string> sql;
    const char* list;
    bool extracts;
    std::vector<std::string> extraction;
    std::vector<std::string> comparison;
};

// The ids the edits name, and how an edit's list is stored.
struct DictionaryEdits {
    std::map<std::string, long> ids;
    // Stores a list: its {LIST} is the number of the list's text, its other {NAME}s are ids.
    std::string listUpdate;

    std::string Fill(std::string text) const {
        for (const auto& [name, id] : ids) {
            for (std::size_t at; (at = text.find("{" + name + "}")) != std::string::npos;) {
                text.replace(at, name.size() + 2, std::to_string(id));
            }
        }
        return text;
    }

    // The edit, left uncommitted: the run's rollback takes it away.
    void Apply(const DictionaryEdit& e, long modelId) const {
        for (const std::string& sql : e.sql) {
            ASSERT_TRUE(ExecuteSqlText(nullptr, Fill(sql).c_str())) << Fill(sql);
        }
        if (e.list != nullptr) {
            const std::string list = Fill(e.list);
            HGLOBAL h = CopyTextToGlobalHandle(list.c_str());
            const std::int32_t blob = WriteBlob(nullptr, static_cast<std::int32_t>(modelId), 1, h,
                                                static_cast<std::int32_t>(list.size()));
            GlobalFree(h);
            ASSERT_NE(blob, 0);
            std::string update = Fill(listUpdate);
            update.replace(update.find("{LIST}"), 6, std::to_string(blob));
            ASSERT_TRUE(ExecuteSqlText(nullptr, update.c_str())) << update;
        }
    }

    // How the test reaches the model.
    struct Runs {
        long modelId;
        std::string extracted;                                // the file each edit is extracted into
        std::function<int(const std::string& path)> extract;  // into a file
        std::function<int()> compare;                         // with the file extracted before the edits
        std::function<std::string()> messages;                // the Messages window's text
        const std::vector<FileReference>* references;         // every number of the file that names a row
    };

    // Each edit through an extraction and then a comparison: each says the edit's lines, and an
    // extraction that goes through writes no number that names no row of the file.
    void ExpectEachReported(std::span<const DictionaryEdit> edits, const Runs& runs) const {
        for (const DictionaryEdit& e : edits) {
            SCOPED_TRACE(e.what);
            ClearMessagesWindow();
            Apply(e, runs.modelId);
            ASSERT_EQ(runs.extract(runs.extracted), e.extracts ? 1 : 0) << runs.messages();
            const std::string extraction = runs.messages();
            for (const std::string& line : e.extraction) {
                EXPECT_NE(extraction.find(Fill(line)), std::string::npos) << Fill(line) << "\n" << extraction;
            }
            if (e.extracts) {
                EXPECT_EQ(DanglingReferences(ReadModelFileSections(runs.extracted), *runs.references),
                          std::vector<std::string>{});
            }
            // The extraction rolled the edit back; the comparison meets it again.
            ClearMessagesWindow();
            Apply(e, runs.modelId);
            EXPECT_EQ(runs.compare(), 1) << runs.messages();
            const std::string comparison = runs.messages();
            for (const std::string& line : e.comparison) {
                EXPECT_NE(comparison.find(Fill(line)), std::string::npos) << Fill(line) << "\n" << comparison;
            }
            RollbackTransaction(nullptr);
        }
    }
};

}  // namespace tq::test
