// The Win32-shaped interface of the platform layer: the types, constants and functions
// the system code calls, implemented on Linux by the files of this folder.
// Each area has a header of its own; this one gathers them all.
#pragma once

#include "platform/win_types.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/file.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/module.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/resources.h"
#include "platform/kernel/system.h"
#include "platform/kernel/text.h"
#include "platform/user/message_box.h"
#include "platform/user/user.h"
