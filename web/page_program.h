// A program's whole course on the web page, as the runner runs it natively.
#pragma once

#include <memory>

#include "common/run.h"
#include "platform/web/web_backend.h"

template <class Program> void run_program_in_page(const page_parameters& parameters) {
    run_in_page(parameters, [](web_backend& platform) {
        const auto session = std::make_unique<program_session<Program>>(platform);
        platform.begin_run(session->screen);
        run_to_end(session->program);
    });
}
