// Reads any bytes as a conceptual and then as a physical model file the way a run walks it:
// QELHEAD, the model table, then every object section through the model's own section
// readers, with their checks of whole rows, numeric cells, line ends and numbers given twice,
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
#include <string>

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
#include "resources/cdm_ids.h"
#include "resources/pdm_run_ids.h"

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

template <const char* Tag>
int ReadCdm(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model) {
    return ReadWith(tq::FindCdmSectionReader(Tag), tq::CdmSectionReadRules(), hwnd, run, file, model);
}

template <const char* Tag>
int ReadPdm(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model) {
    return ReadWith(tq::FindPdmSectionReader(Tag), tq::PdmSectionReadRules(), hwnd, run, file, model);
}

int ReadColumnCouples(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader*) {
    return ReadPdmColumnCoupleSection(hwnd, run, file);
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

int ReadReferenceCouples(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model) {
    return ReadWith(&kReferenceCouples, tq::PdmSectionReadRules(), hwnd, run, file, model);
}

constexpr char kDomn[] = "QELDOMN", kInfo[] = "QELINFO", kEntt[] = "QELENTT", kAssc[] = "QELASSC",
               kLink[] = "QELLINK", kRlsh[] = "QELRLSH", kPent[] = "QELPENT", kPass[] = "QELPASS",
               kInhr[] = "QELINHR", kLinh[] = "QELLINH", kRule[] = "QELRULE";
constexpr char kTabl[] = "QELTABL", kColn[] = "QELCOLN", kRefr[] = "QELREFR", kIndx[] = "QELINDX",
               kCidx[] = "QELCIDX", kAkey[] = "QELAKEY", kCkey[] = "QELCKEY", kTrgr[] = "QELTRGR",
               kProc[] = "QELPROC", kView[] = "QELVIEW", kTspc[] = "QELTSPC", kStor[] = "QELSTOR";

// The walks' sections: those that need nothing of the dictionary. The sub-models and what
// follows them end the walk as tables not its own.
const tq::ModelFileSection kCdmSections[] = {
    {kDomn, IDS_CDM_SECTION_DOMAINS, ReadCdm<kDomn>},
    {kInfo, IDS_CDM_SECTION_DATA_ITEMS, ReadCdm<kInfo>},
    {kEntt, IDS_CDM_SECTION_ENTITIES, ReadCdm<kEntt>},
    {kAssc, IDS_CDM_SECTION_ASSOCIATIONS, ReadCdm<kAssc>},
    {kLink, IDS_CDM_SECTION_LINKS, ReadCdm<kLink>},
    {kRlsh, IDS_CDM_SECTION_RELATIONS, ReadCdm<kRlsh>},
    {kPent, IDS_CDM_SECTION_ENTITY_PROPERTIES, ReadCdm<kPent>},
    {kPass, IDS_CDM_SECTION_ASSOCIATION_PROPERTIES, ReadCdm<kPass>},
    {kInhr, IDS_CDM_SECTION_INHERITANCES, ReadCdm<kInhr>},
    {kLinh, IDS_CDM_SECTION_INHERITANCE_LINKS, ReadCdm<kLinh>},
    {kRule, IDS_CDM_SECTION_RULES, ReadCdm<kRule>},
};
const tq::ModelFileSection kPdmSections[] = {
    {kDomn, IDS_PDM_SECTION_DOMAINS, ReadPdm<kDomn>},
    {kTabl, IDS_PDM_SECTION_TABLES, ReadPdm<kTabl>},
    {kColn, IDS_PDM_SECTION_COLUMNS, ReadPdm<kColn>},
    {kRefr, IDS_PDM_SECTION_REFERENCES, ReadPdm<kRefr>},
    {"QELCCOL", IDS_PDM_SECTION_COLUMN_COUPLES, ReadColumnCouples},
    {"QELCREF", IDS_PDM_SECTION_REFERENCE_COUPLES, ReadReferenceCouples},
    {kIndx, IDS_PDM_SECTION_INDEXES, ReadPdm<kIndx>},
    {kCidx, IDS_PDM_SECTION_INDEX_COLUMNS, ReadPdm<kCidx>},
    {kAkey, IDS_PDM_SECTION_ALTERNATE_KEYS, ReadPdm<kAkey>},
    {kCkey, IDS_PDM_SECTION_KEY_COLUMNS, ReadPdm<kCkey>},
    {kTrgr, IDS_PDM_SECTION_TRIGGERS, ReadPdm<kTrgr>},
    {kProc, IDS_PDM_SECTION_PROCEDURES, ReadPdm<kProc>},
    {kView, IDS_PDM_SECTION_VIEWS, ReadPdm<kView>},
    {kRule, IDS_PDM_SECTION_RULES, ReadPdm<kRule>},
    {kTspc, IDS_PDM_SECTION_TABLESPACES, ReadPdm<kTspc>},
    {kStor, IDS_PDM_SECTION_STORAGES, ReadPdm<kStor>},
};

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
    *GetStreamNote(stream) = StreamNote{-1, 0, 0, {}};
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
