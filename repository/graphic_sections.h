// The graphic side of a model file: sections QELFONT, QELPENS, QELBRSH and QELPROP (the
// resources), QELSYMB (the model's diagram), QELSUBG (the sub-model diagrams) and QELSUBS
// (their symbols). They follow the object sections, so that symbols find their objects
// through the run's id map.
//
// A diagram is stored in the dictionary as the text of a small tabular file holding one
// table of its symbols; the resources are stored as rows of the model. At extraction the
// sub-model symbols are numbered on from the largest number of the model's diagram, so no
// number occurs twice in a file, and their references follow them.
#pragma once

#include <cstdint>

#include "foundation/files/file_io.h"
#include "foundation/records/record_table.h"
#include "platform/win_types.h"
#include "repository/run_context.h"

// Column indexes of the resource sections and of QELSUBG.
enum FontSectionColumn { kFontId, kFontFace, kFontSize, kFontStyle };
enum PenSectionColumn { kPenId, kPenStyle, kPenColor, kPenWidth };
enum BrushSectionColumn { kBrushId, kBrushStyle, kBrushColor, kBrushHatch };
enum PropertySectionColumn { kPropNumber, kPropName, kPropValue };
enum SubGraphSectionColumn { kSubgStatus, kSubgSubg, kSubgSubm, kSubgSgid };

// Column indexes of QELSYMB and QELSUBS, in file order.
enum SymbolSectionColumn {
    kSymbStatus,
    kSymbSid,
    kSymbTsym,
    kSymbSsym,
    kSymbNumr,
    kSymbCsid,
    kSymbSid1,
    kSymbSid2,
    kSymbClnd,
    kSymbClnn,
    kSymbRcx1,
    kSymbRcy1,
    kSymbRcx2,
    kSymbRcy2,
    kSymbPens,
    kSymbBrsh,
    kSymbCtxt,
    kSymbFont,
    kSymbJust,
    kSymbWovl,
    kSymbHovl,
    kSymbSarr,
    kSymbCarr,
    kSymbTarr,
    kSymbNbpt,
    kSymbLspt,
    kSymbLsty,
    kSymbText,
    kSymbPict,
    kSymbBtmp,
    kSymbGrph,
    kSymbOid,
    kSymbColumnCount
};

// One symbol row in memory. The handles belong to the table row it was read from and are
// freed with that row's blocks.
struct SymbolRowRecord {
    std::int32_t sid;
    std::int32_t grph;
    std::int32_t oid;
    std::int32_t status;
    std::int32_t tsym, ssym, numr;
    std::int32_t csid, sid1, sid2, clnd;  // numbers of other symbols of the same diagram
    std::int32_t clnn;
    std::int32_t rcx1, rcy1, rcx2, rcy2;
    std::int32_t pens, brsh;
    std::int32_t ctxt;
    std::int32_t font;
    std::int32_t just;
    std::int32_t wovl, hovl;  // never carried: always 0
    std::int32_t sarr, carr, tarr;
    std::int32_t nbpt;
    HGLOBAL lspt;
    std::int32_t lsty;
    HGLOBAL text;
    HGLOBAL pict;
    HGLOBAL btmp;
};

// Status of a symbol that is left out: its object was skipped, or the row was deleted.
inline constexpr std::int32_t kSymbolSkipped = 8;

// Reads the graphic sections that come next and stores them in the dictionary; the first
// other section is put back for the next reader. Simulation and comparison read nothing.
// 0 stops the run (a failed store, a damaged section, Cancel).
int ConsolidateGraphicSections(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model);
// Writes the graphic sections of the model. QELSUBG and QELSUBS are written unless
// hasSubmodels is given and 0. 0 at the first failure, such as a stored diagram that is
// damaged.
int ExtractGraphicSections(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model,
                           int* hasSubmodels);

// Section readers, each called once the section's "/BEGIN_TABLE" line has been read.
int ReadFontSection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model);
int ReadPenSection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model);
int ReadBrushSection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model);
int ReadPropertySection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model);
int ReadSymbolSection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model);
int ReadSubGraphSection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model);
int ReadSubSymbolSection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model);

// Section writers; each writes its whole section, even when empty.
int WriteFontSection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model);
int WritePenSection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model);
int WriteBrushSection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model);
int WritePropertySection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model);
int WriteSymbolSection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model);
int WriteSubGraphSection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model);
int WriteSubSymbolSection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model);

// Fills the record from a symbol row just read from the stream (WOVL and HOVL stay 0); the
// record's handles are the row's. With translate (consolidation) its object and resources
// become dictionary ids (none for a number the file did not define) and a symbol to leave
// out, a deleted row or one whose object was skipped, gets status kSymbolSkipped, any other
// status 0. Without translate the record is only filled.
int ReadSymbolRow(HWND hwnd, FileStream* stream, TableRecord* row, SymbolRowRecord* symbol, int translate);
// Writes the record as a row. With renumber the symbol takes the next number of the file
// and its references their new numbers; a symbol that refers to one not written before it
// is left out (true, with a warning line).
bool WriteSymbolRow(HWND hwnd, FileStream* stream, TableRecord* row, SymbolRowRecord* symbol, int renumber);
// The new number of a symbol of the sub-model diagram being written, or 0.
LONG FindRenumberedSymbol(LONG oldNumber);

// Layouts of the sections; the caller destroys the table. Null when it could not be made.
RecordTable* BuildFontRecordLayout();
RecordTable* BuildPenRecordLayout();
RecordTable* BuildBrushRecordLayout();
RecordTable* BuildPropertyRecordLayout();
RecordTable* BuildSymbolRecordLayout();
RecordTable* BuildSubGraphRecordLayout();

namespace tq {

// The numbering of one extraction: the counter starts at 0, grows to the largest number
// of the model's diagram, and goes on through the sub-model diagrams, each written inside
// a renumbering of its own.
void StartSymbolNumbering();
void NoteSymbolNumber(LONG number);
bool BeginSymbolRenumbering();
void EndSymbolRenumbering();

// The sub-model diagrams that QELSUBG declared, emptied for each consolidation.
void ClearSubDiagrams();
// The diagrams stored before a run that deleted objects, which the run did not write again
// (that of the model, or of a sub-model, outside the chosen ones, say): their symbols of those
// objects go. 1, or 0 on an error.
int DropDeletedObjectSymbols(HWND hwnd, RunContext* run, ModelFileHeader* model);

void ResetSymbolNumberingState();
void ResetSymbolSectionState();
// All of the above, and the resource map.
void ResetGraphicSectionState();

}  // namespace tq
