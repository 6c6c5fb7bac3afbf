// The title page both programs open with.
#pragma once

#include "display/display.h"

// Shows the page on the text screen and returns once the Space bar has been
// read; every other key read before it is discarded.
void show_title_screen(display& d);
