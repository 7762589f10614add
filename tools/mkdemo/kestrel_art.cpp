#include "tools/mkdemo/kestrel_art.h"

#include <vector>

#include "tools/mkdemo/demo_palette.h"

namespace {

// One wing, the viewer's left, relative to the body centre: long, narrow and
// pointed, raised as a hovering falcon holds it.
constexpr Point LEFT_WING[] = {{-2, -6}, {-8, -12}, {-15, -16}, {-21, -19}, {-27, -21},
                               {-23, -15}, {-18, -8}, {-13, -2}, {-7, 2}, {-3, 5}};
// The tail, long and fanned out.
constexpr Point TAIL[] = {{-2, 7}, {2, 7}, {7, 20}, {4, 22}, {0, 23}, {-4, 22}, {-7, 20}};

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
    fill_polygon(shape, placed(LEFT_WING, centre, false), MARK);
    fill_polygon(shape, placed(LEFT_WING, centre, true), MARK);
    fill_polygon(shape, placed(TAIL, centre, false), MARK);
    fill_ellipse(shape, {centre.x, centre.y + 1}, 3, 8, MARK);
    fill_ellipse(shape, {centre.x, centre.y - 9}, 3, 4, MARK);

    for (int y = 0; y < PICTURE_HEIGHT; ++y) {
        for (int x = 0; x < PICTURE_WIDTH; ++x) {
            if (pixel_at(shape, x, y) != MARK) continue;
            const bool lower_edge = y + 1 >= PICTURE_HEIGHT || pixel_at(shape, x, y + 1) != MARK;
            put_pixel(picture, x, y, lower_edge ? KESTREL_RIM : KESTREL_BODY);
        }
    }
}
