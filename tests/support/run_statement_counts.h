// What each kind of run over a model sends to the dictionary, at two sizes of one model, for
// tests that show a run reads a class (or side table) at a time: a new model's
// consolidation, an extraction, a comparison and a consolidation of the extraction with one
// change (matched by id), and a consolidation of another model's file of the same model
// with one change (matched by key). The model kind plugs its runs in.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dictionary_db/odbc_api.h"
#include "platform/user/automation.h"
#include "platform/user/dialog_automation.h"
#include "resources/repository_ids.h"
#include "tests/cdm/cdm_file_builder.h"

namespace tq::test {

struct Sent {
    long reads = 0;
    long statements = 0;
};

// What `run` sends; whatever it asks is answered by `answer`, and what it was answered is
// forgotten afterwards.
inline Sent Sending(const std::function<void()>& answer, const std::function<int()>& run,
                    const std::function<std::string()>& messages) {
    automation::AllowUnusedAnswers();
    answer();
    const Sent before{odbc::ReadExecutionCount(), odbc::ExecutionCount()};
    EXPECT_EQ(run(), 1) << messages();
    const Sent sent{odbc::ReadExecutionCount() - before.reads, odbc::ExecutionCount() - before.statements};
    automation::ClearAnswers();
    return sent;
}

struct ModelKindRuns {
    // Writes the model's file of the size (`shift` added to its numbers: another model's
    // file of the same model), named and coded as given.
    std::function<bool(const std::string& path, int size, long shift, const char* name, const char* code)>
        write;
    // A consolidation of the file: by id (the dictionary's model given) or not (a new model,
    // or one matched by key).
    std::function<int(const std::string& path, int mode, const char* name, const char* code, bool byId)> run;
    std::function<int(const std::string& path, const char* code)> extract;
    std::function<std::string()> messages;
    // Answers of the kind's own, if any (the boxes its runs end with).
    std::function<void()> answer = [] {};
    // The one change of a file, its first edit marking the row changed as a modelling
    // program marks it, and how the model shows it afterwards: a query for 1.
    std::vector<CellEdit> change;
    std::string changed;  // with # for the model's id
};

inline std::string WithModel(std::string query, LONG model) {
    for (std::size_t x; (x = query.find('#')) != std::string::npos;) {
        query.replace(x, 1, std::to_string(model));
    }
    return query;
}

// Every kind of run at two sizes (the second four times the first): what each sent, by kind.
// `objects` takes the model's objects at each size.
inline std::map<std::string, std::vector<Sent>> SendingAtTwoSizes(const ModelKindRuns& kind,
                                                                  const std::string& folder,
                                                                  const std::vector<int>& sizes,
                                                                  std::vector<long>* objects) {
    std::map<std::string, std::vector<Sent>> sent;
    int n = 0;
    for (const int size : sizes) {
        const std::string code = "SZ" + std::to_string(++n), name = "Sized " + std::to_string(n);
        const std::string file = folder + "/" + code + ".mdl", extracted = folder + "/" + code + "-ext.mdl",
                          byKey = folder + "/" + code + "-key.mdl";
        if (!kind.write(file, size, 0, name.c_str(), code.c_str()) ||
            !kind.write(byKey, size, 50000, name.c_str(), code.c_str())) {
            ADD_FAILURE() << "no file of size " << size;
            return sent;
        }
        std::vector<CellEdit> byKeyChange = kind.change;
        byKeyChange.erase(byKeyChange.begin());  // another model's rows are all new
        EXPECT_TRUE(EditModelFile(byKey, byKeyChange));
        // Every question Yes: the model created, a file replaced, the other model's file taken
        // as the model's, each object and sub-model updated.
        const auto answer = [&kind] {
            kind.answer();
            automation::AnswerMessageBox("does not exist", IDYES);
            automation::AnswerMessageBox("already exists", IDYES);
            automation::AnswerMessageBox("The consolidation conditions are unusual", IDYES);
            automation::OnDialogOpen(IDD_CONFIRM_WITH_ALL, [](HWND dialog) {
                automation::PressButton(dialog, IDC_CONFIRM_YES_ALL);
            });
            automation::OnDialogOpen(IDD_UPDATE_WITH_ALL, [](HWND dialog) {
                automation::ClickControl(dialog, IDC_UPDATE_EVERY);
                automation::PressButton(dialog, IDOK);
            });
            automation::AnswerMessageBox("update the sub-model", IDYES);
        };
        sent["a new model"].push_back(Sending(
            answer, [&] { return kind.run(file, kRunModeConsolidate, name.c_str(), code.c_str(), false); },
            kind.messages));
        const LONG model = QueryNumber("SELECT MODL FROM MODL WHERE CODE='" + code + "'");
        // A first run over the model's own extraction settles what the file numbers afresh.
        Sending(
            answer, [&] { return kind.extract(extracted, code.c_str()); }, kind.messages);
        Sending(
            answer,
            [&] { return kind.run(extracted, kRunModeConsolidate, name.c_str(), code.c_str(), true); },
            kind.messages);
        sent["an extraction"].push_back(Sending(
            answer, [&] { return kind.extract(extracted, code.c_str()); }, kind.messages));
        EXPECT_TRUE(EditModelFile(extracted, kind.change));
        sent["a comparison"].push_back(Sending(
            answer, [&] { return kind.run(extracted, kRunModeCompare, name.c_str(), code.c_str(), true); },
            kind.messages));
        sent["a run by id"].push_back(Sending(
            answer,
            [&] { return kind.run(extracted, kRunModeConsolidate, name.c_str(), code.c_str(), true); },
            kind.messages));
        EXPECT_EQ(QueryNumber(WithModel(kind.changed, model)), 1) << "by id, size " << size;
        objects->push_back(QueryNumber("SELECT COUNT(*) FROM OBJT WHERE MODL=" + std::to_string(model)));
        sent["a run by key"].push_back(Sending(
            answer, [&] { return kind.run(byKey, kRunModeConsolidate, name.c_str(), code.c_str(), false); },
            kind.messages));
        EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM OBJT WHERE MODL=" + std::to_string(model)),
                  objects->back())
            << "by key, size " << size;
    }
    return sent;
}

// The reads of every kind do not grow with the model; a new model's grow by its ids' blocks
// only (they double: a read or two more for four times the ids, where a read an object would
// be one more a copy at least). A comparison and an extraction send nothing else.
// `writingRuns` false: only the kinds that write nothing are checked.
inline void ExpectFlatReads(const std::map<std::string, std::vector<Sent>>& sent, int copiesAdded,
                            bool writingRuns = true) {
    ASSERT_EQ(sent.size(), 5u);
    if (writingRuns) {
        const auto& created = sent.at("a new model");
        EXPECT_LT(created[1].reads - created[0].reads, copiesAdded)
            << created[0].reads << " " << created[1].reads;
        for (const char* kind : {"a run by id", "a run by key"}) {
            EXPECT_EQ(sent.at(kind)[0].reads, sent.at(kind)[1].reads) << kind;
        }
    }
    for (const char* kind : {"an extraction", "a comparison"}) {
        EXPECT_EQ(sent.at(kind)[0].reads, sent.at(kind)[1].reads) << kind;
    }
    for (const char* kind : {"an extraction", "a comparison"}) {
        EXPECT_EQ(sent.at(kind)[0].statements, sent.at(kind)[1].statements) << kind;
    }
}

}  // namespace tq::test
