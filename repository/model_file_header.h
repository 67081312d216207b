// Reading a model file's header (the product and type in QELHEAD, the model row of
// QELMODL or its type's own model table and, when asked, the sub-models of QELSUBM), and the file choice
// before a run.
#pragma once

#include "foundation/files/file_io.h"
#include "platform/win_types.h"
#include "repository/run_context.h"

// Purposes of ChooseAndReadModelFile: the title of its file dialog.
inline constexpr int kModelFileToConsolidate = 1;
inline constexpr int kModelFileToExtract = 2;
inline constexpr int kModelFileToCompare = 3;

// type (4 bytes) gets the three letters after the "/" of the file's product and type
// ("T-Quorvane/CDM" gives "CDM"). Every file it cannot take shows "Unknown file format !" and
// gives 0: one that does not start with QELHEAD, whose type is not three letters, without its
// type's model table (QELMODL, DFDMODL for "OFM": tq::ModelHeaderTableOf) or a readable row of
// it, or cut short or holding a line not ended by CR LF in what was read. Once the model row is
// read the header is cleared and refilled, so a caller frees any sub-model list it held before
// (tq::FreeSubmodelList). With withSubmodels the list is made when the file has sub-models; a
// sub-model row that does not fit is no sub-model to choose.
int ReadModelFileHeader(HWND hwnd, FileStream* stream, ModelFileHeader* header, char* type,
                        int withSubmodels);
// path (tq::kPathChars) empty: the user chooses a file, starting in the folder kept under
// "ConsPath"; the folder of the file read is kept there.
int ChooseAndReadModelFile(HWND hwnd, char* path, ModelFileHeader* header, char* type, int withSubmodels,
                           int purpose);
