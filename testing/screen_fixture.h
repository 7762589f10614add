// SPDX-License-Identifier: GPL-2.0-or-later
// A BackBuffer, a title picture and a clean display for the drawing tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/screen_surface.h"
#include "host/frontend_choice.h"
#include "input/mouse.h"
#include "screen/platform_display.h"
#include "screen/pointer.h"
#include "screen/back_buffer.h"

// Lends each test two vectors of its own as the global drawing surfaces. SetUp points the globals
// at them and resets the clip, mouse and pointer state; TearDown nulls those pointers before the
// vectors are destroyed. The helpers then read the results, taking a row as 320 bytes.
class ScreenTest : public testing::Test {
protected:
    // Guard bytes after the surface show writes past its end.
    static constexpr uint32_t GUARD = 4096;
    static constexpr uint8_t GUARD_BYTE = 0xA5;

    std::vector<uint8_t> back = std::vector<uint8_t>(SCREEN_BYTES + GUARD, GUARD_BYTE);
    std::vector<uint8_t> title = std::vector<uint8_t>(SCREEN_BYTES, 0);

    void SetUp() override {
        host_reset();
        // Clears the surface part alone, so the guard keeps the bytes that guard_intact compares
        // against.
        std::fill(back.begin(), back.begin() + SCREEN_BYTES, 0);
        BackBuffer = back.data();
        title_picture = title.data();
        draw_target = BackBuffer;
        screen_width = 320;
        screen_height = 200;
        set_clip_rect(0, 0, 320, 200);
        saved_video_mode = 0;
        stop_mouse();
        mouse_state = {320, 200, 0};
        save_under_valid = false;
        pointer_in_frame = false;
        current_pointer = nullptr;
    }

    void TearDown() override {
        stop_mouse();
        BackBuffer = nullptr;
        title_picture = nullptr;
        draw_target = nullptr;
    }

    // Coordinates are not checked: pixel(5, 2) reads back[645], but x = 320 reads column 0 of the
    // next row.
    uint8_t pixel(int32_t x, int32_t y) const { return back[uint32_t(y * 320 + x)]; }
    std::vector<uint8_t> surface() const { return {back.begin(), back.begin() + SCREEN_BYTES}; }
    bool guard_intact() const {
        for (uint32_t i = SCREEN_BYTES; i < back.size(); ++i)
            if (back[i] != GUARD_BYTE) return false;
        return true;
    }
    void fill_pattern() {
        // Values run from 200 to 206, never the cleared 0. As 320 % 7 is 5, row 1 starts at 205,
        // so vertical neighbours differ too.
        for (uint32_t i = 0; i < SCREEN_BYTES; ++i) back[i] = uint8_t(200 + i % 7);
    }
    static std::vector<uint8_t> display() {
        const uint8_t* d = platform_display_memory();
        return {d, d + SCREEN_BYTES};
    }
};

// Sets every pixel of a rectangle (columns x0..x1, rows y0..y1, inclusive).
inline void paint(std::vector<uint8_t>& s, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour) {
    // Nothing is clipped, so the rectangle must lie within s; x1 < x0 paints nothing.
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) s[uint32_t(y * 320 + x)] = colour;
}
