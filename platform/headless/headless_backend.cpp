/*
 * Turns the machine's local time of day, fractions of a second included, into read_tick_clock's
 * tick count.
 */
#include "platform/headless/headless_backend.h"

#include <ctime>

int local_tick_count() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return read_tick_clock(local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_nsec * 1e-9).ticks;
}
