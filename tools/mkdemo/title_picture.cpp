// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/mkdemo/title_picture.h"

#include <algorithm>

#include "tools/mkdemo/block_letters.h"
#include "tools/mkdemo/demo_palette.h"
#include "tools/mkdemo/flag_art.h"
#include "tools/mkdemo/kestrel_art.h"
#include "tools/mkdemo/landscape.h"

namespace {

// Paints the title picture from back to front into one shared Picture: sky, stars, sun, ridges and
// kestrel, then the panel, the titles and the flags. Later steps simply overwrite earlier pixels,
// so the order of calls decides what stays visible. The seed reaches only the stars and the
// ridges; the rest is placed by constants.
constexpr Point SUN_CENTRE{289, 140};
constexpr Point KESTREL_CENTRE{291, 100};

constexpr LetterStyle TITLE_STYLE{
    5, 4, 5, TITLE_FACE_FIRST, TITLE_FACE_SHADES, TITLE_HIGHLIGHT, INK_OUTLINE, TITLE_SHADOW, 2};
constexpr LetterStyle SUBTITLE_STYLE{
    2, 2, 3, SUBTITLE_FIRST, SUBTITLE_SHADES, SUBTITLE_FIRST, INK_OUTLINE, TITLE_SHADOW, 1};
constexpr LetterStyle LABEL_STYLE{1, 1, 1, LABEL_LIGHT, 1, LABEL_LIGHT, INK_OUTLINE, INK_OUTLINE, 1};

void draw_centred(Picture& picture, int centre_x, int top, const char* text, const LetterStyle& style) {
    draw_block_text(picture, centre_x - block_text_width(text, style) / 2, top, text, style);
}

// A rounded panel: dark rim, a thin gold line, and a dark interior whose faint
// vertical gradient is dithered so it reads as one calm surface.
void paint_panel(Picture& picture, Box box) {
    const int right = box.left + box.width - 1, bottom = box.top + box.height - 1;
    fill_box(picture, {box.left + 3, box.top + 3, box.width, box.height}, SHADOW);
    for (int y = box.top; y <= bottom; ++y) {
        for (int x = box.left; x <= right; ++x) {
            // Distances to the nearest side and to the nearest of top and bottom, both 0 on the
            // rim, so one test serves all four corners.
            const int in_x = std::min(x - box.left, right - x);
            const int in_y = std::min(y - box.top, bottom - y);
            // At a corner the pixel at (0,0) is left alone and its two neighbours, (1,0) and
            // (0,1), become rim.
            if (in_x + in_y < 2) {
                // Rounded corners: the sky shows through, the shadow stays behind.
                if (in_x + in_y == 1) put_pixel(picture, x, y, PANEL_RIM_DARK);
                continue;
            }
            uint8_t colour = PANEL_RIM_DARK;
            if (std::min(in_x, in_y) == 1) colour = PANEL_RIM_LIGHT;
            if (std::min(in_x, in_y) >= 2) {
                // Depth in sixteenths of a shade, so that the dither threshold can tip a pixel
                // into the next one. Halfway down it is 8 * (PANEL_SHADES - 1); the min below
                // holds the sum at the last shade.
                const int along = (y - box.top) * (PANEL_SHADES - 1) * 16 / box.height;
                colour = static_cast<uint8_t>(PANEL_FIRST +
                                              std::min(PANEL_SHADES - 1, (along + dither_threshold(x, y)) / 16));
            }
            put_pixel(picture, x, y, colour);
        }
    }
}

// A flag sits in a thin dark mount with a drop shadow, its own box untouched.
void paint_flag_mount(Picture& picture, Box box) {
    // The shadow must come first: the mount then covers all but a two-pixel strip of it at the
    // right and bottom.
    fill_box(picture, {box.left + 1, box.top + 1, box.width + 2, box.height + 2}, SHADOW);
    fill_box(picture, {box.left - 1, box.top - 1, box.width + 2, box.height + 2}, FLAG_MOUNT);
}

// Both ends are inclusive, and the shadow reaches one column and one row further.
void paint_rule(Picture& picture, int from, int to, int row) {
    for (int x = from; x <= to; ++x) {
        put_pixel(picture, x, row, TITLE_FACE_FIRST + 2);
        put_pixel(picture, x + 1, row + 1, TITLE_SHADOW);
    }
}

void paint_titles(Picture& picture) {
    draw_centred(picture, PICTURE_WIDTH / 2, 8, "KESTRAVOL", TITLE_STYLE);
    const int sub_width = block_text_width("DATA DISK", SUBTITLE_STYLE);
    const int sub_left = PICTURE_WIDTH / 2 - sub_width / 2;
    draw_block_text(picture, sub_left, 41, "DATA DISK", SUBTITLE_STYLE);
    // The 9 here and the 8 below both leave eight clear columns beside the subtitle, as this rule
    // includes its last column.
    paint_rule(picture, 58, sub_left - 9, 47);
    paint_rule(picture, sub_left + sub_width + 8, PICTURE_WIDTH - 60, 47);
}

void paint_flags(Picture& picture) {
    // The mounts are filled boxes that cover the flag area, so they have to be painted before the
    // flags.
    paint_flag_mount(picture, ENGLISH_FLAG_BOX);
    paint_flag_mount(picture, FRENCH_FLAG_BOX);
    draw_union_flag(picture, ENGLISH_FLAG_BOX);
    draw_tricolour(picture, FRENCH_FLAG_BOX);
    // Both labels use this column, so the two flag boxes must share their left edge and width.
    const int centre = ENGLISH_FLAG_BOX.left + ENGLISH_FLAG_BOX.width / 2;
    draw_centred(picture, centre, ENGLISH_FLAG_BOX.top + ENGLISH_FLAG_BOX.height + 5, "ENGLISH", LABEL_STYLE);
    draw_centred(picture, centre, FRENCH_FLAG_BOX.top + FRENCH_FLAG_BOX.height + 5, "FRANCAIS", LABEL_STYLE);
}

}  // namespace

void build_title_picture(Picture& picture, uint64_t seed) {
    paint_sky(picture);
    paint_stars(picture, seed);
    paint_sun(picture, SUN_CENTRE, 17);
    paint_ridges(picture, seed, SUN_CENTRE.x);
    paint_kestrel(picture, KESTREL_CENTRE);
    paint_panel(picture, PANEL_BOX);
    paint_titles(picture);
    paint_flags(picture);
}
