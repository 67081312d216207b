// Sequences of edits, on every backend: a generated conceptual and physical model, extracted,
// edited as a modelling program edits it and consolidated, over and over. After each step the
// extraction holds what the edited file means (the reference model of what the dictionary
// must hold), a comparison of the file just consolidated reports nothing, consolidating it
// again changes nothing, and the dictionary holds its invariants. The same files also go, matched
// by key, into a second model of another project whose ids differ, and some steps are runs
// restricted to one sub-model. Objects come to share names, objects are drawn again under their
// codes and codes pass from one object to another; and after a step, edits the runs must refuse
// (a code another object keeps) leave the model as it was. Where no second model takes the
// files, a twin of the model takes each by id with the rows of each section in another order,
// and must hold the same.
//
// Odd seeds also go by key into the second model; even ones make edits a run by key cannot
// follow. Each case runs one seed of nine steps by default; TQ_SEQUENCE_SEEDS (seeds a case)
// and TQ_SEQUENCE_STEPS run more of them, TQ_SEQUENCE_FIRST_SEED starts elsewhere.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cdm/cdm_extraction.h"
#include "cdm/cdm_run_engines.h"
#include "pdm/pdm_extraction.h"
#include "pdm/pdm_run_engines.h"
#include "repository/run_drivers.h"
#include "tests/cdm/cdm_file_builder.h"
#include "tests/dictionary_db/table_dump.h"
#include "tests/pdm/driven_runs_fixture.h"
#include "tests/pdm/pdm_file_builder.h"
#include "tests/pdm/pdm_run_fixture.h"
#include "tests/repository/run_dialog_stand_ins.h"
#include "tests/support/dictionary_invariants.h"
#include "tests/support/edit_sequences.h"
#include "tests/support/model_file_reference.h"
#include "tests/support/model_file_tables.h"

namespace tq::test {
namespace {

using sequences::EditKind;

int Setting(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}

// What a run that writes an object again changes even when the object is the same: its
// modification time, its long texts and diagrams under new ids, the counters.
const std::set<std::string> kRestamped = {"*.MDAT",    "BLBJ.*",    "TXTS.*",   "SEQN.CMPT",
                                          "MODL.GRPH", "SUBM.GRPH", "MODL.EDAT"};

// The columns that hold long-text ids, shown by their texts.
std::set<std::string> TextColumns() {
    std::set<std::string> texts;
    for (const invariants::NumberColumn& c : invariants::NumberColumns()) {
        if (c.names == invariants::Names::Text) {
            texts.insert(std::string(c.table) + "." + c.column);
        }
    }
    return texts;
}

// A model file's rows in their order, one line each, without the dates a run or an extraction
// stamps.
std::vector<std::string> Undated(const std::string& path) {
    std::vector<std::string> lines;
    for (const FileSection& s : ReadModelFileSections(path)) {
        for (const auto& row : s.rows) {
            std::string line = s.name;
            for (const std::string& column : s.columns) {
                if (column != "CDAT" && column != "MDAT" && column != "EDAT") {
                    line += " " + column + "=" + row.at(column);
                }
            }
            lines.push_back(line);
        }
    }
    return lines;
}

// Where two lists of lines first differ: "" when they do not.
std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::string x = i < a.size() ? a[i] : "<none>", y = i < b.size() ? b[i] : "<none>";
        if (x != y) {
            return "line " + std::to_string(i + 1) + ":\n- " + x + "\n+ " + y;
        }
    }
    return "";
}

// The lines of a comparison that report a difference.
std::vector<std::string> DifferenceLines(const std::string& messages) {
    std::vector<std::string> lines;
    std::istringstream in(messages);
    std::string line;
    // A difference's own line, and the indented lines that follow it.
    for (bool reporting = false; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        reporting = line.find("missing from the file") != std::string::npos ||
                    (reporting && line.rfind("    ", 0) == 0);
        for (const char* mark : {"Creating ", "Updating ", "Deleting ", "Changes on "}) {
            reporting = reporting || line.rfind(mark, 0) == 0;
        }
        if (reporting) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The twin's numbers for one model's numbers, and its dates for the rows of those numbers, which
// a run compares with the dictionary's to tell another user's changes.
struct TwinRows {
    std::map<std::string, std::string> numbers;
    std::map<std::string, std::map<std::string, std::string>> dates;
};

// The column that numbers the rows of a section, "" none.
std::string NumberColumn(const std::string& section, bool physical) {
    for (const reference::Shape& shape : physical ? reference::PdmShapes() : reference::CdmShapes()) {
        if (shape.section == section) {
            return shape.id;
        }
    }
    return "";
}

// The sections of an extraction, their lists without the lines that name a row of their own
// section: a run drops such a line when the row comes after its own, so that the order of the
// rows decides it.
std::vector<FileSection> WithoutOwnLines(const std::string& path) {
    std::vector<FileSection> sections = ReadModelFileSections(path);
    for (FileSection& s : sections) {
        std::set<std::string> own;
        for (const auto& row : s.rows) {
            own.insert(row.count("OID") != 0 ? row.at("OID") : "");
        }
        for (auto& row : s.rows) {
            if (row.count("LOBJ") != 0) {
                std::string list;
                for (const std::string& line : reference::ListLines(row["LOBJ"])) {
                    list += own.count(line) != 0 ? "" : (list.empty() ? "" : "\r\n") + line;
                }
                row["LOBJ"] = list;
            }
        }
    }
    return sections;
}

// An extraction as the twins compare it: its sections without lines of lists that name a row of
// their own section, and each row's comparable line.
struct TwinForm {
    std::vector<FileSection> sections;
    std::vector<std::vector<std::string>> lines;
    TwinForm(const std::string& path, bool physical)
        : sections(WithoutOwnLines(path)), lines(reference::ComparableLines(sections, physical)) {}
    std::vector<std::string> Sorted() const {
        std::vector<std::string> all;
        for (const auto& section : lines) {
            all.insert(all.end(), section.begin(), section.end());
        }
        std::sort(all.begin(), all.end());
        return all;
    }
};

// Each row of one model's extraction paired with the row of its twin's that has its comparable
// line, in turn when several have; the model's own number and its project's too.
TwinRows TwinNumbers(const TwinForm& ours, const TwinForm& twins, bool physical) {
    const std::vector<FileSection>&a = ours.sections, &b = twins.sections;
    const auto &la = ours.lines, &lb = twins.lines;
    TwinRows twin;
    for (std::size_t s = 0; s < a.size() && s < b.size() && a[s].name == b[s].name; ++s) {
        const std::string id = NumberColumn(a[s].name, physical);
        if (id.empty()) {
            continue;
        }
        std::map<std::string, std::vector<std::size_t>> unpaired;
        for (std::size_t r = lb[s].size(); r-- > 0;) {
            unpaired[lb[s][r]].push_back(r);
        }
        for (std::size_t r = 0; r < la[s].size(); ++r) {
            if (auto it = unpaired.find(la[s][r]); it != unpaired.end() && !it->second.empty()) {
                const auto& row = b[s].rows[it->second.back()];
                const std::string number = a[s].rows[r].at(id);
                twin.numbers[number] = row.at(id);
                for (const char* date : {"CDAT", "MDAT", "EDAT"}) {
                    if (row.count(date) != 0) {
                        twin.dates[number][date] = row.at(date);
                    }
                }
                it->second.pop_back();
            }
        }
        if (a[s].name == "QELMODL" && !a[s].rows.empty() && !b[s].rows.empty()) {
            twin.numbers[a[s].rows[0].at("POID")] = b[s].rows[0].at("POID");
        }
    }
    return twin;
}

// The file as the twin's: the twin's numbers and dates for the rows it holds, its project, and
// the rows of each section in another order.
bool ToTwin(const std::string& from, const std::string& to, const TwinRows& rows, bool physical,
            std::mt19937& random) {
    ModelFileTables file(from);
    for (FileTable& t : file.Tables()) {
        if (t.name != "QELHEAD" && t.name != "QELMODL") {
            std::shuffle(t.rows.begin(), t.rows.end(), random);
        }
    }
    const auto twin = [&](const std::string& number) {
        const auto it = rows.numbers.find(number);
        return it != rows.numbers.end() ? it->second : number;
    };
    for (FileTable& t : file.Tables()) {
        const std::string id = NumberColumn(t.name, physical);
        for (TableRecord* row : t.rows) {
            if (const auto dates = rows.dates.find(id.empty() ? "" : ModelFileTables::Get(t, row, id));
                dates != rows.dates.end()) {
                for (const auto& [column, value] : dates->second) {
                    ModelFileTables::Set(t, row, column, value);
                }
            }
            for (int i = 0; i < CountTableColumns(t.layout); ++i) {
                const ColumnDef* c = GetTableColumn(t.layout, i);
                const std::string value = ModelFileTables::Get(t, row, c->name);
                if (std::string(c->name) == "LOBJ") {
                    std::string list;
                    for (const std::string& line : reference::ListLines(value)) {
                        list += (list.empty() ? "" : "\r\n") + twin(line);
                    }
                    ModelFileTables::Set(t, row, c->name, list);
                } else if (!IsHandleCellType(c->type) && twin(value) != value) {
                    ModelFileTables::Set(t, row, c->name, twin(value));
                }
            }
        }
    }
    FileTable* model = file.Find("QELMODL");
    return model != nullptr && !model->rows.empty() &&
           ModelFileTables::Set(*model, model->rows[0], "PNAM", "Twin") &&
           ModelFileTables::Set(*model, model->rows[0], "PCOD", "TWN") && file.Save(to);
}

class EditSequencesTest : public DrivenRunsTest {
protected:
    static constexpr int kSteps = 9, kFirstSeed = 5;

    // One sequence: `steps` edited files of `edits` edits each, after a generated model of
    // `size` entities or tables.
    void RunSequence(const ModelKind& of, unsigned seed, int steps, int size, int edits,
                     const sequences::EditorOptions& defaults, bool withCopy) {
        // Each sequence has a model of its own.
        ModelKind kind = of;
        kind.code += std::to_string(seed);
        kind.name = kind.physical ? "Generated " + kind.code : kind.name + " " + std::to_string(seed);
        SCOPED_TRACE(kind.type + " seed " + std::to_string(seed));
        std::mt19937 random(seed);
        long next = 1;
        long rekeyNext = 500000;  // numbers of their own, apart from the seed's edits
        const std::string generated = Path("generated." + kind.type);
        ASSERT_TRUE(kind.physical
                        ? GeneratePdmModelFile(generated, size, false, kind.code, 1000, 10, false, true)
                        : GenerateCdmModelFile(generated, size, kind.name, kind.code, 1000, false,
                                               {"Sales", "SAL"}, 2));
        ASSERT_EQ(Drive(kind, generated, kRunModeConsolidate, "", CreateWhatIsMissing), 1) << Messages();
        const LONG model = ModelOf(kind, "SAL");
        std::string base = Path("step-0." + kind.type);
        ASSERT_EQ(Extract(kind, base, model), 1) << Messages();
        LONG second = 0;
        if (withCopy) {
            const std::string copied = Path("copy-0." + kind.type);
            ASSERT_TRUE(ToCopy(base, copied));
            ASSERT_EQ(Drive(kind, copied, kRunModeConsolidate, "", CreateWhatIsMissing), 1) << Messages();
            second = ModelOf(kind, "CPY");
            ASSERT_GT(second, 0);
        }
        // Else a twin of the model in a project of its own takes each edited file by id, its rows
        // in another order within each section, and must come to hold the same.
        LONG twin = 0;
        std::unique_ptr<TwinForm> ours, twins;  // the two models' last extractions
        if (!withCopy) {
            const std::string twinFile = Path("twin-0." + kind.type);
            WriteFile(twinFile, ReadFile(base));
            ASSERT_TRUE(EditModelFile(
                twinFile,
                {{"QELMODL", "PNAM", "Twin"}, {"QELMODL", "PCOD", "TWN"}, {"QELMODL", "POID", "0"}}));
            ASSERT_EQ(Drive(kind, twinFile, kRunModeConsolidate, "", CreateWhatIsMissing), 1) << Messages();
            twin = ModelOf(kind, "TWN");
            ASSERT_GT(twin, 0);
            const std::string twinBase = Path("twin-step-0." + kind.type);
            ASSERT_EQ(Extract(kind, twinBase, twin), 1) << Messages();
            ours = std::make_unique<TwinForm>(base, kind.physical);
            twins = std::make_unique<TwinForm>(twinBase, kind.physical);
        }
        const std::set<std::string> texts = TextColumns();

        for (int step = 1; step <= steps; ++step) {
            const std::string n = std::to_string(step) + "." + kind.type;
            const std::string edited = Path("edited-" + n), copy = Path("copy-" + n),
                              extracted = Path("step-" + n);
            // Every third step is a run restricted to one sub-model.
            sequences::EditorOptions options = defaults;
            std::string scope;
            if (step % 3 == 0) {
                ModelFileTables file(base);
                std::vector<std::string> codes;
                for (TableRecord* s : file.Rows("QELSUBM")) {
                    codes.push_back(ModelFileTables::Get(*file.Find("QELSUBM"), s, "CODE"));
                }
                scope = codes.empty() ? "" : codes[random() % codes.size()];
            }
            options.scope = scope;
            std::vector<std::string> done;
            {
                ModelFileTables file(base);
                ASSERT_TRUE(file.ok());
                sequences::Editor editor(file, random, &next, options);
                done = editor.Apply(edits);
                // An object given another's name, drawn apart so that the seed's edits stay its own.
                std::mt19937 aside(seed * 31u + static_cast<unsigned>(step));
                if (std::string shared = sequences::Editor(file, aside, &next, options).ShareName();
                    !shared.empty()) {
                    done.push_back(shared);
                }
                // And two of the edits whose keys the run must decide on the whole file, taken in turn.
                std::mt19937 keys(seed * 131u + static_cast<unsigned>(step));
                for (int turn = 2 * step; turn < 2 * step + 2; ++turn) {
                    if (std::string rekeyed = sequences::Editor(file, keys, &rekeyNext, options).Rekey(turn);
                        !rekeyed.empty()) {
                        done.push_back(rekeyed);
                    }
                }
                ASSERT_TRUE(file.Save(edited));
            }
            std::string said =
                "step " + std::to_string(step) + (scope.empty() ? "" : " within " + scope) + ":\n";
            for (const std::string& d : done) {
                said += "  " + d + "\n";
            }
            SCOPED_TRACE(said);
            said_ += (withCopy ? "copied " : "") + said;
            const std::vector<std::string> expected = reference::ComparableRows(
                reference::ReferenceOf(ReadModelFileSections(edited), kind.physical), kind.physical);

            ASSERT_EQ(Drive(kind, edited, kRunModeConsolidate, scope), 1) << Messages();
            const std::string ran = Messages();
            EXPECT_EQ(DictionaryInvariantBreaks(), std::vector<std::string>{});
            RollbackTransaction(nullptr);
            const std::string first = Path("first-" + n);
            ASSERT_EQ(Extract(kind, first, model), 1) << Messages();

            ASSERT_EQ(Drive(kind, edited, kRunModeCompare, scope), 1) << Messages();
            EXPECT_EQ(DifferenceLines(Messages()), std::vector<std::string>{}) << Messages();

            // The same file again, every question answered yes: nothing changes.
            const std::vector<std::string> before = DumpEveryTable(kRestamped, texts);
            RollbackTransaction(nullptr);
            ASSERT_EQ(Drive(kind, edited, kRunModeConsolidate, scope, YesToEveryQuestion), 1) << Messages();
            EXPECT_EQ(reference::RowDifferences(before, DumpEveryTable(kRestamped, texts)), "");
            RollbackTransaction(nullptr);

            // Extracted after every run that writes: the next step edits what it holds.
            ASSERT_EQ(Extract(kind, extracted, model), 1) << Messages();
            EXPECT_EQ(reference::RowDifferences(expected, Comparable(extracted, kind.physical)), "") << ran;
            // Row for row the extraction before it, but for the dates.
            EXPECT_EQ(FirstDifference(Undated(first), Undated(extracted)), "");
            RunRefusals(kind, seed, step, scope, model, edited, extracted);

            // The same file, its rows in another order within each section, by id into the twin.
            if (twin != 0 && !HasFailure()) {
                std::mt19937 order(seed * 977u + static_cast<unsigned>(step));
                const std::string shuffled = Path("shuffled-" + n), twinExtracted = Path("twin-step-" + n);
                ASSERT_TRUE(ToTwin(edited, shuffled, TwinNumbers(*ours, *twins, kind.physical), kind.physical,
                                   order));
                SCOPED_TRACE("rows in another order, by id into the twin");
                ASSERT_EQ(Drive(kind, shuffled, kRunModeConsolidate, scope), 1) << Messages();
                const std::string twinRan = Messages();
                EXPECT_EQ(DictionaryInvariantBreaks(), std::vector<std::string>{});
                RollbackTransaction(nullptr);
                ASSERT_EQ(Extract(kind, twinExtracted, twin), 1) << Messages();
                ours = std::make_unique<TwinForm>(extracted, kind.physical);
                twins = std::make_unique<TwinForm>(twinExtracted, kind.physical);
                EXPECT_EQ(reference::RowDifferences(ours->Sorted(), twins->Sorted()), "") << twinRan;
            }

            // Matched by key into the second model, restricted to the same sub-model.
            if (!withCopy) {
                base = extracted;
                continue;
            }
            ASSERT_TRUE(ToCopy(edited, copy));
            ASSERT_EQ(Drive(kind, copy, kRunModeConsolidate, scope, TakeAsReference), 1) << Messages();
            const std::string copyExtracted = Path("copy-step-" + n);
            ASSERT_EQ(Extract(kind, copyExtracted, second), 1) << Messages();
            EXPECT_EQ(reference::RowDifferences(expected, Comparable(copyExtracted, kind.physical)), "");
            EXPECT_EQ(DictionaryInvariantBreaks(), std::vector<std::string>{});
            RollbackTransaction(nullptr);
            if (HasFailure()) {
                return;
            }
            base = extracted;
        }
    }

    // Edits a run must refuse, each made to the model this step left and leaving it as it was:
    // an object given, in the file of a user who does not know it, the code of an object this
    // step added; and in a restricted step half an exchange of codes with an object the run
    // passes over.
    void RunRefusals(const ModelKind& kind, unsigned seed, int step, const std::string& scope, LONG model,
                     const std::string& edited, const std::string& extracted) {
        std::mt19937 aside(seed * 7919u + static_cast<unsigned>(step));
        long next = 0;  // these edits number nothing
        sequences::EditorOptions options;
        options.physical = kind.physical;
        const std::string keyed = kind.physical ? "QELTABL" : "QELENTT";
        std::vector<std::string> added;
        {
            ModelFileTables file(edited);
            for (TableRecord* row : file.Rows(keyed)) {
                const long marks = ModelFileTables::Number(*file.Find(keyed), row, "@");
                if ((marks & 1) != 0 && (marks & 4) == 0) {
                    added.push_back(ModelFileTables::Get(*file.Find(keyed), row, "CODE"));
                }
            }
        }
        struct Refusal {
            std::string what, path, scope;
        };
        std::vector<Refusal> refusals;
        const std::string n = std::to_string(step) + "." + kind.type;
        if (!added.empty()) {
            ModelFileTables file(extracted);
            const std::string what = sequences::Editor(file, aside, &next, options)
                                         .TakeCodeOfUnknown(added[aside() % added.size()]);
            if (!what.empty() && file.Save(Path("other-user-" + n))) {
                refusals.push_back({what, Path("other-user-" + n), ""});
            }
        }
        if (!scope.empty()) {
            options.scope = scope;
            ModelFileTables file(extracted);
            const std::string what = sequences::Editor(file, aside, &next, options).SwapCodeBeyondScope();
            if (!what.empty() && file.Save(Path("beyond-" + n))) {
                refusals.push_back({what, Path("beyond-" + n), scope});
            }
        }
        for (const Refusal& r : refusals) {
            SCOPED_TRACE(r.what);
            said_ += "  refused: " + r.what + "\n";
            ASSERT_EQ(Drive(kind, r.path, kRunModeConsolidate, r.scope), 1) << Messages();
            EXPECT_NE(Messages().find("is left aside: its code is the code of another object of its class"),
                      std::string::npos)
                << Messages();
            EXPECT_EQ(DictionaryInvariantBreaks(), std::vector<std::string>{});
            RollbackTransaction(nullptr);
            // As it was, but for the order of memberships the run stored again from the file.
            const std::string after = Path("refused-" + n);
            ASSERT_EQ(Extract(kind, after, model), 1) << Messages();
            EXPECT_EQ(reference::RowDifferences(Comparable(extracted, kind.physical),
                                                Comparable(after, kind.physical)),
                      "");
        }
    }

    void RunSequences(const ModelKind& kind, const sequences::EditorOptions& options, bool byKey,
                      int firstSeed = kFirstSeed) {
        const int seeds = Setting("TQ_SEQUENCE_SEEDS", 1), steps = Setting("TQ_SEQUENCE_STEPS", kSteps);
        const int first = Setting("TQ_SEQUENCE_FIRST_SEED", firstSeed);
        const bool fixed = seeds == 1 && steps == kSteps && first == firstSeed;
        int seed = first + ((first % 2 == 1) == byKey ? 0 : 1);
        for (int i = 0; i < seeds && !HasFailure(); ++i, seed += 2) {
            sequences::EditorOptions o = options;
            o.beyondKeys = !byKey;
            o.keepSideRows = true;
            RunSequence(kind, static_cast<unsigned>(seed), steps, byKey ? 40 : 60, 8, o, byKey);
        }
        if (fixed && !HasFailure()) {
            ExpectEveryKindOfStep(byKey);
        }
    }

    // The fixed seeds are chosen to reach what the runs once got wrong: a sub-model deleted
    // while its diagram row stays as extracted, other side rows of deleted objects kept,
    // deletions within a restricted run, a restricted step copied by key, objects sharing a
    // name, codes another object keeps, another user's or one outside the chosen sub-model,
    // rows moved to another parent before the old one (or, by id, the new one) is deleted, and
    // each edit whose keys the run decides on the whole file.
    void ExpectEveryKindOfStep(bool byKey) {
        bool submodel = false, kept = false, restricted = false, copied = false;
        bool named = false, otherUser = false, beyond = false, offOld = false, ontoNew = false;
        bool redrawn = false, freed = false, passed = false, listed = false, names = false, codes = false;
        std::istringstream in(said_);
        bool within = false, copy = false;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("  ", 0) != 0) {
                within = line.find(" within ") != std::string::npos;
                copy = line.rfind("copied ", 0) == 0;
                copied = copied || (within && copy);
                continue;
            }
            const bool deletes = line.find("delete") != std::string::npos;
            submodel = submodel || (line.find("delete sub-model") != std::string::npos &&
                                    line.find("QELSUBG") != std::string::npos);
            kept = kept || (line.find("delete sub-model") == std::string::npos &&
                            line.find("kept as extracted") != std::string::npos);
            restricted = restricted || (within && deletes);
            named = named || line.find("  name of ") == 0;
            otherUser = otherUser || line.find("of another user's new object") != std::string::npos;
            beyond = beyond || line.find("swap codes beyond the scope") != std::string::npos;
            offOld = offOld || (line.find("re-point") != std::string::npos &&
                                line.find("delete the old") != std::string::npos);
            ontoNew = ontoNew || (line.find("re-point") != std::string::npos &&
                                  line.find("delete the new") != std::string::npos);
            const auto has = [&](const char* what) { return line.find(what) != std::string::npos; };
            redrawn = redrawn || (has("redraw ") && !has(" freed for "));
            freed = freed || has(" freed for ");
            passed = passed || has("pass codes on ");
            listed = listed || has(" listed by ");
            names = names || has("exchange sub-model names");
            codes = codes || has("pass sub-model codes on");
        }
        EXPECT_TRUE(submodel) << "no sub-model deleted with its diagram row kept:\n" << said_;
        EXPECT_TRUE(kept) << "no side row of a deleted object kept:\n" << said_;
        EXPECT_TRUE(restricted) << "no deletion within a sub-model:\n" << said_;
        EXPECT_TRUE(copied || !byKey) << "no restricted step copied by key:\n" << said_;
        EXPECT_TRUE(named) << "no object given another's name:\n" << said_;
        EXPECT_TRUE(otherUser) << "no code of another user's object refused:\n" << said_;
        EXPECT_TRUE(beyond) << "no code of an object outside the sub-model refused:\n" << said_;
        EXPECT_TRUE(offOld) << "no row moved off a parent then deleted:\n" << said_;
        EXPECT_TRUE(ontoNew || byKey) << "no row moved onto a parent then deleted with it:\n" << said_;
        EXPECT_TRUE(redrawn) << "no table or entity drawn again with its relations:\n" << said_;
        EXPECT_TRUE(freed) << "no code of a relation deleted with its parent taken by another:\n" << said_;
        EXPECT_TRUE(passed) << "no code passed on to a new object:\n" << said_;
        EXPECT_TRUE(listed) << "no list naming rows that exchange codes:\n" << said_;
        EXPECT_TRUE(names) << "no sub-models exchanging names:\n" << said_;
        EXPECT_TRUE(codes || byKey) << "no code of a sub-model passed on to a new one:\n" << said_;
    }

    std::string said_;  // every step's edits
};

const ModelKind kConceptual = {false, "CDM", "Orders", "ORD"};
const ModelKind kPhysical = {true, "PDM", "", "GEN"};

sequences::EditorOptions PhysicalEdits() {
    sequences::EditorOptions options;
    options.physical = true;
    return options;
}

TEST_P(EditSequencesTest, AConceptualModelStaysWhatItsFilesSay) {
    RunSequences(kConceptual, {}, false);
}

TEST_P(EditSequencesTest, AConceptualModelCopiedByKeyStaysWhatItsFilesSay) {
    RunSequences(kConceptual, {}, true, 3);
}

TEST_P(EditSequencesTest, APhysicalModelStaysWhatItsFilesSay) {
    RunSequences(kPhysical, PhysicalEdits(), false, 7);
}

TEST_P(EditSequencesTest, APhysicalModelCopiedByKeyStaysWhatItsFilesSay) {
    RunSequences(kPhysical, PhysicalEdits(), true, 11);
}

INSTANTIATE_TEST_SUITE_P(Backends, EditSequencesTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test
