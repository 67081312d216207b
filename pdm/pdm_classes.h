// The physical model's seventeen object classes in the class registry: names, grammar
// flags, matching and selection options, link kinds, and the operations the repository
// engine reaches them through.
#pragma once

#include "platform/win_types.h"

// Registers the classes in the order 33, 41, 34, 35, 36, 37, 38, 39, 40, 42, 43, 45, 44,
// 46, 47, 48, 49, after the conceptual ones; a class the registry refuses is simply not
// available, and a second call changes nothing. The column couple is registered for its
// names alone: couples never reach the dictionary. Always 1. Called once at start-up.
int RegisterPdmClasses(HWND hwnd);
