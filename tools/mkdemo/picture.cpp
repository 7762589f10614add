// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/mkdemo/picture.h"

#include <algorithm>

// Draws pixels, boxes, polygons and ellipses into a fixed array stored row by row. The fill
// functions test the pixels of a bounding area and write through put_pixel, which drops those
// outside the picture, so shapes may overlap its edges. Reading with pixel_at has no such check.
bool inside_picture(int x, int y) { return x >= 0 && x < PICTURE_WIDTH && y >= 0 && y < PICTURE_HEIGHT; }

void put_pixel(Picture& picture, int x, int y, uint8_t colour) {
    if (inside_picture(x, y)) picture[static_cast<uint32_t>(y * PICTURE_WIDTH + x)] = colour;
}

uint8_t pixel_at(const Picture& picture, int x, int y) {
    return picture[static_cast<uint32_t>(y * PICTURE_WIDTH + x)];
}

void fill_box(Picture& picture, Box box, uint8_t colour) {
    for (int y = box.top; y < box.top + box.height; ++y) {
        for (int x = box.left; x < box.left + box.width; ++x) put_pixel(picture, x, y, colour);
    }
}

bool inside_polygon(std::span<const Point> corners, double x, double y) {
    bool inside = false;
    // j trails i by one corner and starts at the last, so the closing edge is included.
    for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
        const double xi = corners[i].x, yi = corners[i].y;
        const double xj = corners[j].x, yj = corners[j].y;
        // Counting an end on the line as below it makes a shared corner count once, and skips
        // level edges.
        if ((yi > y) == (yj > y)) continue;
        // Crossing to the right of the point: x < xi + (y - yi) * (xj - xi) / (yj - yi).
        const double lhs = (x - xi) * (yj - yi);
        const double rhs = (y - yi) * (xj - xi);
        // Multiplying out avoids a division, but a negative yj - yi turns the comparison round.
        if (yj > yi ? lhs < rhs : lhs > rhs) inside = !inside;
    }
    return inside;
}

void fill_polygon(Picture& picture, std::span<const Point> corners, uint8_t colour) {
    if (corners.size() < 3) return;
    int left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
    for (const Point& p : corners) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    // The right and bottom bounds are left out, as pixel centres there lie half a pixel beyond the
    // polygon.
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (inside_polygon(corners, x + 0.5, y + 0.5)) put_pixel(picture, x, y, colour);
        }
    }
}

void fill_ellipse(Picture& picture, Point centre, int radius_x, int radius_y, uint8_t colour) {
    const long rx2 = long{radius_x} * radius_x, ry2 = long{radius_y} * radius_y;
    for (int dy = -radius_y; dy <= radius_y; ++dy) {
        for (int dx = -radius_x; dx <= radius_x; ++dx) {
            // The ellipse equation without division: for radii 3 and 8, (3, 0) gives 576 <= 576
            // and is filled, (3, 1) gives 585 and is not.
            if (long{dx} * dx * ry2 + long{dy} * dy * rx2 <= rx2 * ry2) {
                put_pixel(picture, centre.x + dx, centre.y + dy, colour);
            }
        }
    }
}

int dither_threshold(int x, int y) {
    constexpr int BAYER[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return BAYER[y & 3][x & 3];
}
