// The Win32-shaped interface of the platform layer: the types, constants and functions
// the system code calls, implemented on Linux by the files of this folder.
// Each area has a header of its own; this one gathers those that exist.
#pragma once

#include "platform/win_types.h"

#if __has_include("platform/kernel/memory.h")
#include "platform/kernel/memory.h"
#endif
#if __has_include("platform/kernel/text.h")
#include "platform/kernel/text.h"
#endif
#if __has_include("platform/kernel/profile.h")
#include "platform/kernel/profile.h"
#endif
#if __has_include("platform/kernel/system.h")
#include "platform/kernel/system.h"
#endif
#if __has_include("platform/kernel/resources.h")
#include "platform/kernel/resources.h"
#endif
#if __has_include("platform/kernel/file.h")
#include "platform/kernel/file.h"
#endif
#if __has_include("platform/kernel/module.h")
#include "platform/kernel/module.h"
#endif
#if __has_include("platform/user/user.h")
#include "platform/user/user.h"
#endif
#include "platform/user/message_box.h"
#if __has_include("platform/gdi/gdi.h")
#include "platform/gdi/gdi.h"
#endif
