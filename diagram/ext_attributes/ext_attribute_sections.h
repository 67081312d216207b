// An ExtendedAttributeSet in the tabular text format: the tables QELCNST (constants),
// QELEXAT (definitions) and QELEXAV (values), one after the other in a model file; a
// definition file holds the first two only.
//
// A load fills an empty set and keeps the file's ids; a merge matches records of a filled
// set by name and gives new records new ids, asking before it replaces what differs.
// Definitions are found by the values through load id map 1 under their file id plus
// kExtDefinitionIdOffset; objects through map 2, where the application registered them
// while it read its object tables.
//
// The tables come from other users' files: texts are cut to their fields, state bits kept
// to the three known ones, and rows of classes the set does not list, of definitions or
// objects that are not there, or with ids out of range are skipped.
#pragma once

#include "diagram/ext_attributes/ext_attributes.h"
#include "foundation/files/file_io.h"

// The stream stands before a table. 1 when the tables were read (absent ones read as
// empty); another table that follows is left for the next reader.
int LoadExtendedAttributeSections(HWND window, FileStream* stream, ExtendedAttributeSet* set);
int LoadConstantsSection(HWND window, FileStream* stream, ExtendedAttributeSet* set);
int LoadAttributeDefinitionsSection(HWND window, FileStream* stream, ExtendedAttributeSet* set);
int LoadAttributeValuesSection(HWND window, FileStream* stream, ExtendedAttributeSet* set);

// 1 when at least one section was read; 0 when a section could not be read or the user
// cancelled a replacement question (what was merged before it stays).
int MergeExtendedAttributeSections(HWND window, FileStream* stream, ExtendedAttributeSet* set, int withValues,
                                   int ask, int replace);
int MergeConstantsSection(HWND window, FileStream* stream, ExtendedAttributeSet* set, int ask, int replace);
int MergeAttributeDefinitionsSection(HWND window, FileStream* stream, ExtendedAttributeSet* set, int ask,
                                     int replace);
int MergeAttributeValuesSection(HWND window, FileStream* stream, ExtendedAttributeSet* set, int ask,
                                int replace);
// Questions 26725 and 26726 (Yes, No, Cancel): 0 on Cancel, else *replace says Yes.
int ConfirmConstantReplacement(HWND window, const ExtConstant* constant, const char* name, const char* type,
                               const char* newValue, int* replace);
int ConfirmDefinitionReplacement(HWND window, const AttributeDefinition* definition, const char* name,
                                 const char* type, const char* label, const char* defaultValue, int* replace);

// Live records only (deleted ones while deleted objects are included); a record created
// and deleted before it was ever stored is never written. 0 at the first failed write.
int WriteExtendedAttributeSections(HWND window, FileStream* stream, ExtendedAttributeSet* set);
int WriteConstantsSection(HWND window, FileStream* stream, ExtendedAttributeSet* set);
int WriteAttributeDefinitionsSection(HWND window, FileStream* stream, ExtendedAttributeSet* set);
int WriteAttributeValuesSection(HWND window, FileStream* stream, ExtendedAttributeSet* set);

// Whether a QELCNST table follows: the stream is left before it (1) or where it was (0,
// after error 26758 when asked).
int IsExtendedAttributeFile(HWND window, FileStream* stream, int showError);
