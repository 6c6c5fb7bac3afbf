// Pages as 640 x 350 indexed-colour PNG files whose palette index is the
// colour number.
#pragma once

#include <string>

#include "display/display.h"
#include "tools/safe_file.h"

// Writes through safe_file, so a failed write leaves no half-written picture
// under the final name. Returns false with a one-line reason. The file is
// whole under its name for every reader and every end of the process at
// once, and durable once syncs.wait has returned true.
bool write_page_png(const std::string& path, const page& pixels, sync_queue& syncs, std::string& error);
