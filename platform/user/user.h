// The window manager: windows, messages, the queue, timers, painting, input, menus,
// accelerators, cursors, scroll bars, message boxes and automation.
#pragma once

#include "platform/user/accelerator.h"
#include "platform/user/caret.h"
#include "platform/user/controls/button.h"
#include "platform/user/controls/static.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/mdi.h"
#include "platform/user/menu.h"
#include "platform/user/message_box.h"
#include "platform/user/message_queue.h"
#include "platform/user/messages.h"
#include "platform/user/metrics.h"
#include "platform/user/modal_loop.h"
#include "platform/user/owner_draw.h"
#include "platform/user/paint.h"
#include "platform/user/scroll.h"
#include "platform/user/timer.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
