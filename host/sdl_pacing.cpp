#include "host/sdl_pacing.h"

#include <algorithm>

uint64_t show_interval_us(const FramePacer& pacer) {
    return std::max(pacer.refresh_us, pacer.show_cost_us * SHOW_TIME_SHARE);
}

uint64_t us_until_show(const FramePacer& pacer, uint64_t now_us) {
    if (!pacer.shown_once) return 0;
    const uint64_t due = pacer.last_show_us + show_interval_us(pacer);
    return now_us >= due ? 0 : due - now_us;
}

void record_show(FramePacer* pacer, uint64_t start_us, uint64_t end_us) {
    const uint64_t cost = end_us > start_us ? end_us - start_us : 0;
    // A quarter of the new figure: one slow show (a resize, the first one)
    // does not slow the pace for long.
    pacer->show_cost_us = pacer->shown_once ? (3 * pacer->show_cost_us + cost) / 4 : cost;
    pacer->last_show_us = start_us;
    pacer->shown_once = true;
}
