// The Win32-shaped interface of the platform layer: the types, constants and functions
// the system code calls, implemented on Linux by the files of this folder.
#pragma once

#include "platform/win_types.h"
