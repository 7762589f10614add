#include "tools/mkdemo/kestrel_art.h"

#include <array>
#include <vector>

#include "tools/mkdemo/demo_palette.h"

namespace {

// One wing, the viewer's left, relative to the body centre: long, narrow and
// pointed, raised as a hovering falcon holds it.
constexpr Point LEFT_WING[] = {{-2, -6}, {-9, -12}, {-17, -16}, {-24, -19}, {-30, -20},
                               {-26, -15}, {-20, -8}, {-14, -2}, {-8, 2}, {-3, 5}};
// The tail, long and fanned out.
constexpr Point TAIL[] = {{-2, 7}, {2, 7}, {6, 21}, {3, 22}, {0, 23}, {-3, 22}, {-6, 21}};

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
    fill_ellipse(shape, {centre.x, centre.y - 8}, 3, 3, MARK);

    for (int y = 0; y < PICTURE_HEIGHT; ++y) {
        for (int x = 0; x < PICTURE_WIDTH; ++x) {
            if (pixel_at(shape, x, y) != MARK) continue;
            const bool lower_edge = y + 1 >= PICTURE_HEIGHT || pixel_at(shape, x, y + 1) != MARK;
            put_pixel(picture, x, y, lower_edge ? KESTREL_RIM : KESTREL_BODY);
        }
    }
}
