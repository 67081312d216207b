// The sub-model tables of a model file read into a diagram model: QELSUBM rebuilds the
// root's sub-models, QELSUBO their member lists; a reader not interested in them passes
// over both. Model files come from other users: a damaged table is read as far as it
// holds, and an id out of range is never given to a counter.
#pragma once

#include "diagram/diagram_model.h"
#include "foundation/files/file_io.h"

// Makes a new empty sub-model of the application's sub-model class; its argument is 0.
using SubModelCreator = DiagramModel* (*)(int);

// Each looks for its table from the reading position; a missing table gives 1 and leaves
// the position as it was. 0 when no working record could be made or the model has no root.
int ReadSubModelTableIntoModel(HWND window, FileStream* file, DiagramModel* model, SubModelCreator creator);
// Not read (1) while the root has no live sub-model. Objects come from load id map 2.
int ReadSubObjectTableIntoModel(HWND window, FileStream* file, DiagramModel* model);
// 1 when QELSUBM or QELSUBO was passed over; the next other table is left to be read.
int SkipSubModelTables(HWND window, FileStream* file);
