// SPDX-License-Identifier: GPL-2.0-or-later
#include "input/mouse.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/frontend_choice.h"
#include "host/mouse_driver.h"
#include "input/platform_input.h"

namespace {

// What the handler reported to the one who moves the pointer: the position
// stored by the time of each call.
std::vector<MouseState> moves;
// Stores a copy, so moves[0] keeps the position of the first event after later ones have changed
// mouse_state.
void record_move() { moves.push_back(mouse_state); }

class MouseTest : public testing::Test {
protected:
    void SetUp() override {
        host_reset();
        // Clears pointer_mover and mouse_present, which are globals and outlast a single test.
        stop_mouse();
        host_mouse_reset_driver();
        mouse_state = {320, 200, 0};
        moves.clear();
    }
    void TearDown() override { stop_mouse(); }
};

void expect_state(int16_t x, int16_t y, uint16_t left_down) {
    EXPECT_EQ(mouse_state.x, x);
    EXPECT_EQ(mouse_state.y, y);
    EXPECT_EQ(mouse_state.left_down, left_down);
}

TEST_F(MouseTest, WithoutADriverNothingStartsAndThePositionStaysInTheMiddle) {
    host_mouse_set_present(false);
    // Without a driver the reset answers something other than -1, and start_mouse returns before
    // it stores the callback or registers the handler.
    EXPECT_EQ(start_mouse(record_move), 0);
    EXPECT_FALSE(mouse_present);
    EXPECT_FALSE(host_mouse_view().handler_registered);
    set_mouse_position(320, 200);
    // Differs from the middle, so a call that got past the mouse_present test would show in the
    // state.
    set_mouse_position(100, 100);
    host_mouse_event(MOUSE_EVENT_MOVE | MOUSE_EVENT_LEFT_PRESS, 10, 10);
    expect_state(320, 200, 0);
    EXPECT_TRUE(moves.empty());
}

TEST_F(MouseTest, StartingRegistersTheHandlerForAllEventsConfinesAndHidesTheCursor) {
    // A wider range is set first, so the limits read below must come from start_mouse.
    platform_mouse_set_range_x(0, 1000);
    ASSERT_EQ(start_mouse(record_move), 1);
    EXPECT_TRUE(mouse_present);
    const MouseDriverView d = host_mouse_view();
    EXPECT_TRUE(d.handler_registered);
    EXPECT_EQ(d.event_mask, MOUSE_EVENT_MASK);
    EXPECT_TRUE(d.cursor_hidden);
    EXPECT_EQ(d.max_x, 638);
    EXPECT_EQ(d.max_y, 398);
    // The handler stores what it is given without capping it, so 638 and 398 show that the driver
    // confines the position before it calls.
    host_mouse_event(MOUSE_EVENT_MOVE, 2000, 2000);
    expect_state(638, 398, 0);
    host_mouse_event(MOUSE_EVENT_MOVE, -50, -50);
    expect_state(0, 0, 0);
    // The pointer is moved after each event, with the position already stored.
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].x, 638);
    EXPECT_EQ(moves[1].y, 0);
}

// The two axes are handled apart: from (320, 200), {0, 100} keeps x and sets y, giving (320, 100).
// Only -1 in both leaves the driver untold; {-5, -7} changes neither coordinate but still sends
// (320, 200).
TEST_F(MouseTest, SetPositionCapsKeepsZeroOrLessAndIgnoresMinusOneTwice) {
    struct Case {
        int16_t x, y;
        int16_t state_x, state_y;
        bool driver_told;
    };
    constexpr Case cases[] = {
        {700, 500, 638, 398, true}, {0, 100, 320, 100, true}, {100, 0, 100, 200, true},   {-5, -7, 320, 200, true},
        {-1, -1, 320, 200, false},  {-1, 50, 320, 50, true},  {638, 398, 638, 398, true},
    };
    for (const Case& c : cases) {
        // Cases must not build on each other: {0, 100} leaves y at 100, and {100, 0} after it
        // would then keep 100 instead of the expected 200.
        SetUp();
        ASSERT_EQ(start_mouse(record_move), 1);
        platform_mouse_set_position(11, 13);  // shows whether the driver was told
        set_mouse_position(c.x, c.y);
        expect_state(c.state_x, c.state_y, 0);
        const MouseDriverView d = host_mouse_view();
        // A driver that was told holds the same position as the state, kept coordinates included;
        // after {-1, -1} it still holds the 11 and 13 set above.
        const int16_t expect_x = c.driver_told ? c.state_x : int16_t{11};
        const int16_t expect_y = c.driver_told ? c.state_y : int16_t{13};
        EXPECT_EQ(d.x, expect_x) << c.x << ',' << c.y;
        EXPECT_EQ(d.y, expect_y) << c.x << ',' << c.y;
    }
}

TEST_F(MouseTest, TheLeftButtonFollowsPressAndReleaseAndTheRightOneOnlyMoves) {
    ASSERT_EQ(start_mouse(record_move), 1);
    struct Step {
        uint16_t events;
        int16_t x, y;
        uint16_t left_down;
    };
    // The steps share one state, so the 1 from the first press has to last through the move and
    // the right press until the release at (70, 80).
    constexpr Step steps[] = {
        {MOUSE_EVENT_LEFT_PRESS, 10, 20, 1},
        {MOUSE_EVENT_MOVE, 30, 40, 1},
        {MOUSE_EVENT_RIGHT_PRESS, 50, 60, 1},
        {MOUSE_EVENT_LEFT_RELEASE, 70, 80, 0},
        {MOUSE_EVENT_RIGHT_PRESS | MOUSE_EVENT_RIGHT_RELEASE, 90, 100, 0},
        {MOUSE_EVENT_LEFT_PRESS | MOUSE_EVENT_LEFT_RELEASE, 110, 120, 0},  // both: released
    };
    for (const Step& s : steps) {
        host_mouse_event(s.events, s.x, s.y);
        expect_state(s.x, s.y, s.left_down);
    }
}

TEST_F(MouseTest, AfterStoppingNoEventArrivesAndNothingMovesThePointer) {
    ASSERT_EQ(start_mouse(record_move), 1);
    // The driver reset inside removes the handler, so the event below does not reach
    // mouse_event_handler and left_down stays 0 despite its press bit.
    stop_mouse();
    EXPECT_FALSE(mouse_present);
    EXPECT_FALSE(host_mouse_view().handler_registered);
    host_mouse_event(MOUSE_EVENT_MOVE | MOUSE_EVENT_LEFT_PRESS, 10, 10);
    expect_state(320, 200, 0);
    EXPECT_TRUE(moves.empty());
}

}  // namespace
