/*
 * Runs the registration functions of the standard controls on the first call and does nothing on
 * later ones.
 */
#include "platform/user/controls/standard_controls.h"

#include "platform/user/controls/button.h"
#include "platform/user/controls/combobox.h"
#include "platform/user/controls/edit.h"
#include "platform/user/controls/listbox.h"
#include "platform/user/controls/scrollbar.h"
#include "platform/user/controls/static.h"

namespace tq {

void RegisterStandardControls() {
    static bool done = false;
    if (done)
        return;
    // Set before the registrations, so a nested call returns instead of starting over.
    done = true;
    RegisterEditClass();
    RegisterListBoxClass();
    RegisterComboBoxClass();
    RegisterScrollBarClass();
    RegisterButtonClass();
    RegisterStaticClass();
}

}  // namespace tq
