// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/mkdemo/kestrel_art.h"

#include <vector>

#include "tools/mkdemo/demo_palette.h"

namespace {

// Paints the bird in two passes: its parts are stamped with one mark into an empty scratch
// picture, then each marked pixel is written to the real picture in the body or rim colour. placed
// turns a shape measured from the middle of the body into picture coordinates, negating x to get
// the mirrored wing.
std::vector<Point> placed(std::span<const Point> shape, Point centre, bool mirrored) {
    std::vector<Point> out;
    for (const Point& p : shape) {
        out.push_back({centre.x + (mirrored ? -p.x : p.x), centre.y + p.y});
    }
    return out;
}

}  // namespace

void paint_kestrel(Picture& picture, Point centre) {
    // Paint the silhouette into a scratch picture first, so the rim light can
    // find its lower edge.
    Picture shape{};
    constexpr uint8_t MARK = 1;
    fill_polygon(shape, placed(KESTREL_LEFT_WING, centre, false), MARK);
    fill_polygon(shape, placed(KESTREL_LEFT_WING, centre, true), MARK);
    fill_polygon(shape, placed(KESTREL_TAIL, centre, false), MARK);
    for (const Oval& oval : {KESTREL_BODY_OVAL, KESTREL_HEAD_OVAL}) {
        fill_ellipse(shape, {centre.x + oval.centre.x, centre.y + oval.centre.y}, oval.radius_x, oval.radius_y,
                     MARK);
    }

    for (int y = 0; y < PICTURE_HEIGHT; ++y) {
        for (int x = 0; x < PICTURE_WIDTH; ++x) {
            if (pixel_at(shape, x, y) != MARK) continue;
            // The bottom row counts as an edge, and testing that first keeps pixel_at, which
            // checks no bounds, from reading below the picture.
            const bool lower_edge = y + 1 >= PICTURE_HEIGHT || pixel_at(shape, x, y + 1) != MARK;
            put_pixel(picture, x, y, lower_edge ? KESTREL_RIM : KESTREL_BODY);
        }
    }
}
