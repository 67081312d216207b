#include "shell/user_picking.h"

namespace tq {

int PickAuthorName(HWND, char* name) {
    // The user picker joins the program separately; until then nobody is chosen.
    name[0] = '\0';
    return 0;
}

}  // namespace tq
