// Pages as 640 x 350 indexed-colour PNG files whose palette index is the
// colour number.
#pragma once

#include <string>

#include "display/display.h"

// Writes through safe_file, so a failed write leaves no half-written picture
// under the final name. Returns false with a one-line reason. The file is
// committed unsynced: whole for every reader and every end of the process,
// and durable once the caller syncs its file system (sync_file_system).
bool write_page_png(const std::string& path, const page& pixels, std::string& error);
