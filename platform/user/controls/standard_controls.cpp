#include "platform/user/controls/standard_controls.h"

#include "platform/user/controls/combobox.h"
#include "platform/user/controls/edit.h"
#include "platform/user/controls/listbox.h"
#include "platform/user/controls/scrollbar.h"
#if __has_include("platform/user/controls/button.h")
#include "platform/user/controls/button.h"
#endif
#if __has_include("platform/user/controls/static.h")
#include "platform/user/controls/static.h"
#endif

namespace tq {

void RegisterStandardControls() {
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterEditClass();
    RegisterListBoxClass();
    RegisterComboBoxClass();
    RegisterScrollBarClass();
#if __has_include("platform/user/controls/button.h")
    RegisterButtonClass();
#endif
#if __has_include("platform/user/controls/static.h")
    RegisterStaticClass();
#endif
}

}  // namespace tq
