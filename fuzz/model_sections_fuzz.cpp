// Reads any bytes as a conceptual and then as a physical model file the way a run walks it:
// QELHEAD, the model table, then the tables of the run's own walk through the model's own
// section readers, with their checks of whole rows, numeric cells, line ends and numbers given twice,
// their warning lines and the run's id map. Only the dictionary is left out: each object the
// readers let through is taken as created, so a run's reading is tried at hundreds of inputs
// a second instead of one.
//
// Beyond no crash, over-read or leak, what a reader lets through must hold: a state "@" that
// 16 bits hold, a number no earlier object of its class had, and a walk that goes through
// only a file that is not damaged.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "cdm/cdm_class_descriptions.h"
#include "cdm/cdm_consolidation_run.h"
#include "cdm/cdm_section_readers.h"
#include "foundation/messages/messages_window.h"
#include "foundation/string_utils.h"
#include "foundation/tabular_file.h"
#include "fuzz/fuzz_support.h"
#include "pdm/pdm_class_descriptions.h"
#include "pdm/pdm_consolidation_run.h"
#include "pdm/pdm_model.h"
#include "pdm/pdm_section_readers.h"
#include "platform/user/automation.h"
#include "repository/class_engine/class_section_reader.h"
#include "repository/class_engine/model_header.h"
#include "repository/id_maps.h"
#include "repository/id_tree.h"
#include "repository/model_file_sections.h"
#include "repository/run_context.h"
#include "repository/selection_set.h"

using namespace tq;

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "model sections fuzz: %s\n", what);
    std::abort();
}

// Dictionary ids the stand-in consolidation gives, as the sequences would.
LONG g_nextId = 1;
// The rules of the model being read: whether its readers look for numbers given twice.
const SectionReadRules* g_rules = nullptr;

// The object as a run would have it consolidated, once the reader let it through.
int TakeObject(HWND, RunContext*, ModelFileHeader*, ObjectHeader* object, const LONG*) {
    const auto status = static_cast<std::int32_t>(object->status);
    if (status < -32768 || status > 32767) {
        Fail("a state beyond 16 bits went through");
    }
    if (g_rules != nullptr &&
        tq::IsRepeatedSectionObject(*g_rules, static_cast<std::uint32_t>(object->classId),
                                    object->fileNumber)) {
        Fail("an object of a number already taken went through");
    }
    object->id = g_nextId++;
    object->status = OBJECT_STATUS_CREATED;
    return 1;
}

// A model's section read by its own reader, the consolidation stood in for.
int ReadWith(const ClassSectionReader* reader, const SectionReadRules& rules, HWND hwnd, RunContext* run,
             FileStream* file, ModelFileHeader* model) {
    if (reader == nullptr) {
        return 0;
    }
    ClassSectionReader taking = *reader;
    taking.consolidate = TakeObject;
    g_rules = &rules;
    return tq::ReadClassSection(rules, taking, hwnd, run, file, model);
}

// The reader of the section the walk stands in, by the name of the table it just found.
const char* CurrentTable(FileStream* file) {
    return GetStreamNote(file)->table.c_str();
}

int ReadCdmSection(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model) {
    return ReadWith(tq::FindCdmSectionReader(CurrentTable(file)), tq::CdmSectionReadRules(), hwnd, run, file,
                    model);
}

// The reference couples' reader asks the dictionary: its rows are read with the same checks
// through the class's own description.
const ClassSectionReader kReferenceCouples{kPdmReferenceCoupleDescription,
                                           {kPdmReferenceClass, kPdmColumnCoupleClass},
                                           0,
                                           false,
                                           false,
                                           0,
                                           0,
                                           TakeObject};

const ClassSectionReader* FindPdmStandIn(const char* tag) {
    return std::strcmp(tag, "QELCREF") == 0 ? &kReferenceCouples : tq::FindPdmSectionReader(tag);
}

int ReadPdmSection(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model) {
    const char* tag = CurrentTable(file);
    if (std::strcmp(tag, "QELCCOL") == 0) {
        return ReadPdmColumnCoupleSection(hwnd, run, file);
    }
    return ReadWith(FindPdmStandIn(tag), tq::PdmSectionReadRules(), hwnd, run, file, model);
}

// The walk's own sections, each read by its stand-in. Those no stand-in reads without the
// dictionary (the sub-models and what follows them) are left out, so the walk ends there as
// at a table not its own; a section the walk gains is read here too.
std::vector<tq::ModelFileSection> StandIns(std::span<const tq::ModelFileSection> walk,
                                           bool (*readable)(const char*),
                                           int (*read)(HWND, RunContext*, FileStream*, ModelFileHeader*)) {
    std::vector<tq::ModelFileSection> sections;
    for (const tq::ModelFileSection& s : walk) {
        if (readable(s.tag)) {
            sections.push_back({s.tag, s.line, read});
        }
    }
    return sections;
}

const std::vector<tq::ModelFileSection> kCdmSections = StandIns(
    CdmModelFileSections(), [](const char* tag) { return tq::FindCdmSectionReader(tag) != nullptr; },
    ReadCdmSection);
const std::vector<tq::ModelFileSection> kPdmSections = StandIns(
    PdmModelFileSections(),
    [](const char* tag) { return std::strcmp(tag, "QELCCOL") == 0 || FindPdmStandIn(tag) != nullptr; },
    ReadPdmSection);

const char* const kSubmodels[] = {"QELSUBM"};

// The run's check of the first table, without its box.
int KeepsItsHeader(HWND hwnd, FileStream* file) {
    return CheckModelFileHeader(hwnd, file, 0);
}

// The model header is read as a run reads it; matching it against the dictionary is left out.
int KeepModel(HWND, RunContext*, ModelFileHeader* model) {
    tq::FreeModelFileTexts(model);
    return 1;
}

const tq::ModelFileLayout kCdmLayout = {
    .modelTable = "QELMODL",
    .checkFileHeader = KeepsItsHeader,
    .readModel =
        [](HWND hwnd, RunContext*, FileStream* file, ModelFileHeader* model, TimeValue* extracted) {
            return ReadCdmModelSection(hwnd, file, static_cast<CdmModelRecord*>(model), extracted);
        },
    .consolidateModel = KeepModel,
    .sections = kCdmSections,
    .requiredTables = kSubmodels,
};

const tq::ModelFileLayout kPdmLayout = {
    .modelTable = "QELMODL",
    .checkFileHeader = KeepsItsHeader,
    .readModel =
        [](HWND hwnd, RunContext*, FileStream* file, ModelFileHeader* model, TimeValue* extracted) {
            return ReadPdmModelSection(hwnd, file, static_cast<PdmModelRecord*>(model), extracted);
        },
    .consolidateModel =
        [](HWND, RunContext*, ModelFileHeader* model) {
            FreePdmModelTexts(model);
            return 1;
        },
    .sections = kPdmSections,
    .requiredTables = kSubmodels,
};

// One walk over the file from its start, as a run of the model's kind makes it.
void Walk(FileStream* stream, const char* type, const tq::ModelFileLayout& layout, ModelFileHeader* model) {
    RunContext run{};
    InitRunContext(&run);
    CopyStringN(run.modelType, type, 3);
    run.mode = kRunModeSimulate;
    // The stream as newly opened: at its start, nothing noted of it. Its damage counts as told:
    // a box made and painted for each input cost more than the reading.
    SetStreamPosition(stream, 0);
    *GetStreamNote(stream) = StreamNote{};
    TakeDamagedFileReport(stream);
    g_nextId = 1;
    const int walked = tq::ReadModelFileSections(nullptr, &run, stream, model, layout);
    if (walked && IsTableFileCut(stream)) {
        Fail("a damaged file was walked through");
    }
    tq::ResetIdMapState();
    tq::ResetSelectionState();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = [] {
        // The Messages window takes every warning line, unseen: nobody looks at it here.
        ShowWindow(GetMessagesDialog(), SW_HIDE);
        // A tree kept for the whole process keeps the block its pool gives the run's id maps:
        // made and wiped again for every input, it cost more than the input's reading.
        return CreateIdTree(sizeof(LONG), 1) != nullptr;
    }();
    (void)started;
    // One stream for both walks: opening a file costs more under the sanitizers than reading it.
    const std::string path = tq::fuzz::ScratchPath("input.mdl");
    char file[tq::kPathChars];
    CopyStringN(file, path.c_str(), tq::kPathChars - 1);
    FileStream* stream =
        tq::fuzz::WriteBytes(path, data, size) ? OpenFileStream(nullptr, file, kFileRead) : nullptr;
    if (stream == nullptr) {
        return 0;
    }
    {
        CdmModelRecord model{};
        Walk(stream, "CDM", kCdmLayout, &model);
        tq::FreeModelFileTexts(&model);
    }
    {
        PdmModelRecord model{};
        Walk(stream, "PDM", kPdmLayout, &model);
        FreePdmModelTexts(&model);
    }
    CloseFileStream(stream);
    // The Messages window and the prompt log would otherwise grow by every input's lines.
    ClearMessagesWindow();
    tq::automation::ClearPrompts();
    tq::automation::TakeFailures();
    return 0;
}
