// The conceptual model's twelve object classes in the class registry: names, grammar
// flags, matching and selection options, link kinds, and the operations the repository
// engine reaches them through.
#pragma once

#include "platform/win_types.h"

// Registers the classes in the order 1, 2, 3, 4, 7, 5, 6, 8, 9, 10, 11, 13; a class the
// registry refuses is simply not available, and a second call changes nothing (the
// registry keeps the first record of each id). Always 1. Called once at start-up.
int RegisterCdmClasses(HWND hwnd);
