/*
 * Checks how long the pacer makes the next frame wait, using made-up microsecond times so that
 * nothing sleeps or reads a clock. The tests feed a show's start and end to record_show, and the
 * wait or interval worked out from that history is compared with hand-computed figures.
 */
#include "host/sdl_pacing.h"

#include <gtest/gtest.h>

namespace {

TEST(SdlPacing, TheFirstFrameShowsAtOnce) {
    const FramePacer pacer;
    EXPECT_EQ(us_until_show(pacer, 0), 0u);
    EXPECT_EQ(us_until_show(pacer, 123456), 0u);
}

struct PaceCase {
    uint64_t refresh_us, cost_us, since_show_us, wait_us;
};

TEST(SdlPacing, ShowsWaitForTheRefreshOrForTheirShareOfTheTime) {
    const PaceCase cases[] = {
        {16667, 100, 0, 16667},      // a cheap show: paced by the monitor
        {16667, 100, 16000, 667},
        {16667, 100, 16667, 0},
        {16667, 100, 50000, 0},
        {6944, 100, 0, 6944},        // a 144 Hz monitor
        {16667, 1500, 0, 37500},     // a slow show: 25 times its cost between shows
        {16667, 1500, 20000, 17500},
        {16667, 1500, 37500, 0},
    };
    for (const PaceCase& c : cases) {
        FramePacer pacer;
        pacer.refresh_us = c.refresh_us;
        // A first show's cost is stored whole, with no averaging, so the table's figures follow
        // directly: 25 * 1500 = 37500.
        record_show(&pacer, 1000000, 1000000 + c.cost_us);
        EXPECT_EQ(us_until_show(pacer, 1000000 + c.since_show_us), c.wait_us)
            << c.refresh_us << " " << c.cost_us << " " << c.since_show_us;
    }
}

TEST(SdlPacing, OneSlowShowFadesFromTheCost) {
    FramePacer pacer;
    record_show(&pacer, 0, 200);
    record_show(&pacer, 20000, 60000);  // a resize, say
    EXPECT_GT(show_interval_us(pacer), 10 * pacer.refresh_us);
    // The slow show leaves a cost of (3 * 200 + 40000) / 4 = 10150. Twelve cheap ones then shrink
    // it to a little over 500.
    for (uint64_t i = 2; i < 14; ++i) record_show(&pacer, i * 20000, i * 20000 + 200);
    EXPECT_EQ(show_interval_us(pacer), pacer.refresh_us);
}

}  // namespace
