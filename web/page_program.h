// A program's whole course on the web page, as the runner runs it natively.
#pragma once

#include <memory>

#include "common/run.h"
#include "platform/web/web_backend.h"

// The values run_demo is given: each a pointer and a byte count, the pointer
// null for a value the address does not give.
inline page_parameters page_parameters_from(const char* clock, int clock_size, const char* passes, int passes_size,
                                            const char* keys, int keys_size, const char* run, int run_size,
                                            const char* from, int from_size) {
    const auto value = [](const char* text, int size) {
        return text ? page_value(text, static_cast<std::size_t>(size)) : page_value();
    };
    return {value(clock, clock_size), value(passes, passes_size), value(keys, keys_size), value(run, run_size),
            value(from, from_size)};
}

// The backend of the run in progress, for the scrubber to follow its passes.
inline const web_backend* running_backend = nullptr;

template <class Program> void run_program_in_page(const page_parameters& parameters) {
    run_in_page(parameters, [](web_backend& platform) {
        struct running {
            explicit running(const web_backend& b) { running_backend = &b; }
            ~running() { running_backend = nullptr; }
        } noted(platform);
        const auto session = std::make_unique<program_session<Program>>(platform);
        platform.begin_run(session->screen);
        run_to_end(session->program);
    });
}
