// SPDX-License-Identifier: GPL-2.0-or-later
// The installer's four screen data files: the art and its formats.
#include <set>

#include "tools/mkdemo/demo_file.h"
#include "tools/mkdemo/demo_palette.h"
#include "tools/mkdemo/demo_world_fixture.h"
#include "tools/mkdemo/flag_art.h"
#include "tools/mkdemo/screen_files.h"
#include "tools/mkdemo/title_picture.h"

namespace {

std::string data_path(const char* name) { return demo_world().dir + "/disk/data/" + name; }

// The art itself, judged in memory; one test below checks that the world
// stores exactly this.
struct ScreenData {
    ScreenFiles files = build_screen_files(DEMO_SEED);
    const std::vector<uint8_t>& palette = files.palette;
    const std::vector<uint8_t>& title = files.title;
    const std::vector<uint8_t>& pointer_data = files.pointer_data;
    const std::vector<uint8_t>& pointer_table = files.pointer_table;

    uint8_t at(int x, int y) const { return title[static_cast<size_t>(y) * 320 + x]; }
    ShownColour colour(uint32_t entry) const { return shown_colour(palette, entry); }
};

class ScreenFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(data.palette.size(), 768u);
        ASSERT_EQ(data.title.size(), 64000u);
    }
    ScreenData data;
};

TEST_F(ScreenFilesTest, PaletteHoldsSixBitIntensities) {
    for (size_t i = 0; i < data.palette.size(); ++i) EXPECT_LE(data.palette[i], 63) << "byte " << i;
}

// The world holds the art as built; the loader unpacks a file only when it
// reads short, so the two packed screen files must be stored shorter.
TEST_F(ScreenFilesTest, WorldStoresTheArtWithPictureAndPointerDataPackedAndShorter) {
    ASSERT_EQ(demo_world().result, 0);
    struct Stored {
        const char* name;
        const std::vector<uint8_t>& content;
        bool packed;
    };
    const Stored files[] = {{"mpalette.dat", data.palette, false},
                            {"mpointer.dat", data.pointer_data, true},
                            {"mpointer.tab", data.pointer_table, false},
                            {"mtit.dat", data.title, true}};
    for (const Stored& file : files) {
        const std::vector<uint8_t> stored = read_host_file(data_path(file.name));
        RncHeader header{};
        const bool packed = read_rnc_header(stored.data(), static_cast<uint32_t>(stored.size()), &header);
        EXPECT_EQ(packed, file.packed) << file.name;
        if (packed) {
            EXPECT_LT(stored.size(), header.unpacked_size) << file.name;
        }
        EXPECT_TRUE(unpacked(stored) == file.content) << file.name;
    }
}

// Decodes one sprite, failing the test on any break of the row format.
struct Decoded {
    int width = 0, height = 0;
    std::vector<int> pixels;  // -1 transparent
    int at(int x, int y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? -1 : pixels[static_cast<size_t>(y) * width + x];
    }
};

Decoded decode_sprite(const ScreenData& data, uint32_t entry) {
    const uint8_t* record = data.pointer_table.data() + size_t{6} * entry;
    const uint32_t offset = record[0] | record[1] << 8 | record[2] << 16 | uint32_t{record[3]} << 24;
    Decoded sprite{record[4], record[5], {}};
    sprite.pixels.assign(static_cast<size_t>(sprite.width) * sprite.height, -1);
    size_t p = offset;
    const auto& bytes = data.pointer_data;
    for (int row = 0; row < sprite.height; ++row) {
        int x = 0;
        bool after_skip = false;
        for (;;) {
            if (p >= bytes.size()) {
                ADD_FAILURE() << "entry " << entry << " row " << row << " runs off the data";
                return sprite;
            }
            const int8_t token = static_cast<int8_t>(bytes[p++]);
            if (token == 0) {
                EXPECT_FALSE(after_skip) << "entry " << entry << " row " << row << " ends on a skip";
                break;
            }
            if (token < 0) {
                EXPECT_FALSE(after_skip) << "entry " << entry << " row " << row << " two skips";
                after_skip = true;
                x -= token;
                continue;
            }
            after_skip = false;
            for (int i = 0; i < token; ++i, ++x) {
                if (p >= bytes.size() || x >= sprite.width) {
                    ADD_FAILURE() << "entry " << entry << " row " << row << " runs past its width or data";
                    return sprite;
                }
                sprite.pixels[static_cast<size_t>(row) * sprite.width + x] = bytes[p++];
            }
        }
        EXPECT_LE(x, sprite.width) << "entry " << entry << " row " << row;
    }
    return sprite;
}

TEST_F(ScreenFilesTest, PointersAreWellFormedSmallAndTippedTopLeft) {
    ASSERT_EQ(data.pointer_table.size() % 6, 0u);
    ASSERT_GE(data.pointer_table.size() / 6, 2u);
    for (uint32_t entry = 0; entry < 2; ++entry) {
        SCOPED_TRACE(entry == 0 ? "busy pointer" : "arrow");
        const Decoded sprite = decode_sprite(data, entry);
        EXPECT_GT(sprite.width, 0);
        EXPECT_LE(sprite.width, 32);
        EXPECT_GT(sprite.height, 0);
        EXPECT_LE(sprite.height, 33);
        // No hot-spot offset: the tip is the image's top-left pixel.
        EXPECT_NE(sprite.at(0, 0), -1);
    }
}

// Dark outline and light fill: wherever the pointer is, one of the two stands
// out from the picture beneath it.
TEST_F(ScreenFilesTest, PointerOutlineShowsOnEveryColourOfThePicture) {
    const std::set<uint8_t> used(data.title.begin(), data.title.end());
    for (uint32_t entry = 0; entry < 2; ++entry) {
        SCOPED_TRACE(entry == 0 ? "busy pointer" : "arrow");
        const Decoded sprite = decode_sprite(data, entry);
        std::set<int> edge, inner;
        for (int y = 0; y < sprite.height; ++y) {
            for (int x = 0; x < sprite.width; ++x) {
                if (sprite.at(x, y) < 0) continue;
                const bool on_edge = sprite.at(x - 1, y) < 0 || sprite.at(x + 1, y) < 0 ||
                                     sprite.at(x, y - 1) < 0 || sprite.at(x, y + 1) < 0;
                (on_edge ? edge : inner).insert(sprite.at(x, y));
            }
        }
        // The fill: colours that never touch the pointer's edge.
        for (int c : edge) inner.erase(c);
        ASSERT_FALSE(edge.empty());
        ASSERT_FALSE(inner.empty());
        for (uint8_t beneath : used) {
            double edge_contrast = 100, inner_contrast = 100;
            for (int c : edge)
                edge_contrast = std::min(edge_contrast, contrast_ratio(data.colour(static_cast<uint32_t>(c)),
                                                                       data.colour(beneath)));
            for (int c : inner)
                inner_contrast = std::min(inner_contrast, contrast_ratio(data.colour(static_cast<uint32_t>(c)),
                                                                         data.colour(beneath)));
            EXPECT_GE(std::max(edge_contrast, inner_contrast), 3.0) << "over colour " << int{beneath};
        }
    }
}

TEST_F(ScreenFilesTest, TextColoursStandOutFromEveryPixelOfTheTextArea) {
    std::set<uint8_t> area;
    for (int y = 60; y <= 125; ++y) {
        for (int x = 77; x <= 250; ++x) area.insert(data.at(x, y));
    }
    for (uint32_t text : {17u, 18u, 19u, 255u}) {
        for (uint8_t beneath : area) {
            EXPECT_GE(contrast_ratio(data.colour(text), data.colour(beneath)), 4.5)
                << "text colour " << text << " over " << int{beneath};
        }
    }
    // Bars in 17, 18 and 19 must be told apart from each other and the panel.
    for (uint32_t bar : {17u, 18u, 19u}) {
        for (uint32_t other : {17u, 18u, 19u}) {
            if (other != bar) {
                EXPECT_FALSE(data.colour(bar) == data.colour(other)) << bar << " " << other;
            }
        }
        for (uint8_t beneath : area) EXPECT_FALSE(data.colour(bar) == data.colour(beneath)) << bar;
    }
    // A calm panel: a few close shades, no picture.
    EXPECT_LE(area.size(), 4u);
}

TEST_F(ScreenFilesTest, ArtUsesManyColoursButNeitherRuntimeWhite) {
    const std::set<uint8_t> used(data.title.begin(), data.title.end());
    EXPECT_GE(used.size(), 64u);
    EXPECT_EQ(used.count(208), 0u);
    EXPECT_EQ(used.count(224), 0u);
}

// Every pixel of a flag box in one of the flag's colours, all of them used,
// and none of them on the ring just outside: the flag fills exactly its box.
void expect_flag_fills_box(const ScreenData& data, Box box, const std::set<uint8_t>& colours) {
    std::set<uint8_t> seen;
    for (int y = box.top; y < box.top + box.height; ++y) {
        for (int x = box.left; x < box.left + box.width; ++x) {
            EXPECT_EQ(colours.count(data.at(x, y)), 1u) << "(" << x << "," << y << ")";
            seen.insert(data.at(x, y));
        }
    }
    EXPECT_EQ(seen, colours);
    for (int x = box.left - 1; x <= box.left + box.width; ++x) {
        EXPECT_EQ(colours.count(data.at(x, box.top - 1)), 0u) << "above, column " << x;
        EXPECT_EQ(colours.count(data.at(x, box.top + box.height)), 0u) << "below, column " << x;
    }
    for (int y = box.top; y < box.top + box.height; ++y) {
        EXPECT_EQ(colours.count(data.at(box.left - 1, y)), 0u) << "left, row " << y;
        EXPECT_EQ(colours.count(data.at(box.left + box.width, y)), 0u) << "right, row " << y;
    }
}

TEST_F(ScreenFilesTest, UnionFlagFillsItsBoxWithCrossAndCounterchangedSaltire) {
    const Box box{13, 61, 53, 38};
    expect_flag_fills_box(data, box, {UNION_BLUE, FLAG_WHITE, UNION_RED});
    auto at = [&](int x, int y) { return data.at(box.left + x, box.top + y); };
    // The red cross runs through the middle, edge to edge.
    for (int y = 0; y < box.height; ++y) EXPECT_EQ(at(box.width / 2, y), UNION_RED) << y;
    for (int x = 0; x < box.width; ++x) EXPECT_EQ(at(x, box.height / 2), UNION_RED) << x;
    // Counterchanged: the same after a half turn, but not in a mirror.
    int turned = 0, mirrored = 0;
    for (int y = 0; y < box.height; ++y) {
        for (int x = 0; x < box.width; ++x) {
            turned += at(x, y) != at(box.width - 1 - x, box.height - 1 - y);
            mirrored += at(x, y) != at(box.width - 1 - x, y);
        }
    }
    EXPECT_EQ(turned, 0);
    EXPECT_GT(mirrored, 40);
    // Broad white uppermost at the hoist: below the top-left arm's centre line
    // lies red, above it white.
    const int x = 10, y = box.height * x / box.width;  // on the diagonal
    EXPECT_EQ(at(x, y + 1), UNION_RED);
    EXPECT_EQ(at(x, y - 1), FLAG_WHITE);
}

TEST_F(ScreenFilesTest, TricolourHasThreeNearlyEqualBands) {
    const Box box{13, 147, 53, 38};
    expect_flag_fills_box(data, box, {FRENCH_BLUE, FLAG_WHITE, FRENCH_RED});
    for (int y = 0; y < box.height; ++y) {
        for (int x = 0; x < box.width; ++x) {
            const uint8_t expected = x < 18 ? FRENCH_BLUE : x < 35 ? FLAG_WHITE : FRENCH_RED;
            ASSERT_EQ(data.at(box.left + x, box.top + y), expected) << "(" << x << "," << y << ")";
        }
    }
}

}  // namespace
