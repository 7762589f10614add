// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/window/pacing.h"

#include <gtest/gtest.h>

namespace {

// A pacer past its first show, which started the renderer and took long.
FramePacer started_pacer(uint64_t refresh_us) {
    FramePacer pacer;
    pacer.refresh_us = refresh_us;
    record_show(&pacer, 0, 80000);
    return pacer;
}

TEST(SdlPacing, TheFirstFrameShowsAtOnceAndItsTimeIsNotCounted) {
    FramePacer pacer;
    EXPECT_EQ(us_until_show(pacer, 0, true), 0u);
    EXPECT_EQ(us_until_show(pacer, 123456, true), 0u);
    record_show(&pacer, 1000, 81000);
    EXPECT_EQ(show_cost_us(pacer), 0u);
    EXPECT_EQ(us_until_show(pacer, 1000, true), pacer.refresh_us);
}

struct PaceCase {
    uint64_t refresh_us, cost_us, since_show_us;
    bool busy;
    uint64_t wait_us;
};

TEST(SdlPacing, ShowsWaitForTheRefreshOrForTheirShareOfTheTime) {
    // clang-format off
    const PaceCase cases[] = {
        {16667, 100, 0, true, 16667},       // a cheap show: paced by the monitor
        {16667, 100, 16000, true, 667},
        {16667, 100, 16667, true, 0},
        {16667, 100, 50000, true, 0},
        {6944, 100, 0, true, 6944},         // a 144 Hz monitor
        {16667, 1500, 0, true, 75000},      // a slow show while the installer works:
        {16667, 1500, 20000, true, 55000},  // 50 times its cost between shows
        {16667, 1500, 75000, true, 0},
        {16667, 1500, 0, false, 16667},     // the installer waits: paced by the monitor
        {16667, 1500, 20000, false, 0},
    };
    // clang-format on
    for (const PaceCase& c : cases) {
        FramePacer pacer = started_pacer(c.refresh_us);
        record_show(&pacer, 1000000, 1000000 + c.cost_us);
        EXPECT_EQ(us_until_show(pacer, 1000000 + c.since_show_us, c.busy), c.wait_us)
            << c.refresh_us << " " << c.cost_us << " " << c.since_show_us << " " << c.busy;
    }
}

TEST(SdlPacing, OneSlowShowDoesNotSlowThePaceButSlowShowsDo) {
    FramePacer pacer = started_pacer(16667);
    uint64_t t = 100000;
    auto show = [&](uint64_t cost) {
        record_show(&pacer, t, t + cost);
        t += 40000;
    };
    for (int i = 0; i < 4; ++i) show(200);
    show(40000);  // a resize, say
    EXPECT_EQ(show_interval_us(pacer, true), 16667u);
    for (int i = 0; i < 3; ++i) show(2000);
    EXPECT_EQ(show_interval_us(pacer, true), 2000u * SHOW_TIME_SHARE);
    for (int i = 0; i < 3; ++i) show(300);
    EXPECT_EQ(show_interval_us(pacer, true), 16667u);
}

}  // namespace
