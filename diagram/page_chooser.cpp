#include "diagram/page_chooser.h"

int RegisterSelPageClass(HINSTANCE) {
    return 0;
}
