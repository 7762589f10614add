// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/manifest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/entry_names.h"

namespace {

// Walks a run the way the state machine does, with the jump for French.
std::vector<int> walk(bool french) {
    std::vector<int> seen;
    for (uint16_t i = 0; i < MANIFEST_ENTRY_COUNT; ++i) {
        i = entry_in_language(i, french ? LANGUAGE_FRENCH : LANGUAGE_ENGLISH);
        // Recorded before the marker test, so the last element tells which marker ended the run.
        seen.push_back(i);
        if (is_end_marker(InstallManifest[i])) break;
    }
    return seen;
}

std::string display_name(uint16_t index) {
    char text[INSTALL_DIR_SIZE];
    entry_shown_name(index, text);
    return text;
}

}  // namespace

TEST(Manifest, RecordsAreStoredByteForByte) {
    // The raw bytes are compared because the layout is what is tested: four 0xFF bytes for the two
    // marks, then the path at offset 4.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&InstallManifest[4]);
    const uint8_t head[] = {0xFF, 0xFF, 0xFF, 0xFF, 'd', 'a', 't', 'a'};
    EXPECT_EQ(0, std::memcmp(bytes, head, sizeof head));
    EXPECT_STREQ("datadisk/MMULTI.DAT  ", InstallManifest[4].source_path);
    EXPECT_EQ(0, bytes[4 + 21]);  // NUL-filled behind the text
    EXPECT_EQ('D', bytes[32]);    // dest_dir at offset 32
    EXPECT_EQ(1, bytes[60]);      // packed at offset 60
    EXPECT_STREQ("datadisk/GAME39.DAT ", InstallManifest[14].source_path);
    int packed = 0, dirs = 0, markers = 0;
    for (const InstallEntry& e : InstallManifest) {
        // packed is 0 or 1 and the two predicates are bool, so plain sums give the counts.
        packed += e.packed;
        dirs += is_directory_entry(e);
        markers += is_end_marker(e);
    }
    // Entries 3, 4, 5, 67, 68, 91 and 92.
    EXPECT_EQ(7, packed);
    EXPECT_EQ(2, dirs);
    EXPECT_EQ(2, markers);
    EXPECT_TRUE(is_end_marker(InstallManifest[69]));
    EXPECT_TRUE(is_end_marker(InstallManifest[93]));
}

TEST(Manifest, EndMarkerNeedsAllFourFields) {
    InstallEntry e = InstallManifest[69];
    std::strcpy(e.source_path, "X");
    EXPECT_FALSE(is_end_marker(e));
    e = InstallManifest[69];
    e.mark_b = -1;
    EXPECT_FALSE(is_end_marker(e));
    // Entry 2 already has an empty dest_dir, so with both marks zeroed only its source path tells
    // it from a marker.
    e = InstallManifest[2];
    e.mark_a = e.mark_b = 0;
    EXPECT_FALSE(is_end_marker(e));
    e = InstallManifest[0];
    std::strcpy(e.dest_dir, "dir");
    EXPECT_FALSE(is_directory_entry(e));
}

// English visits 0 to 69. French visits 0 to 45 and 70 to 93, which is 46 + 24 = 70 indices too,
// so only the values show that the jump was taken.
TEST(Manifest, WalksEitherLanguage) {
    std::vector<int> english = walk(false);
    ASSERT_EQ(70u, english.size());
    EXPECT_EQ(69, english.back());
    std::vector<int> french = walk(true);
    ASSERT_EQ(70u, french.size());
    EXPECT_EQ(45, french[45]);
    EXPECT_EQ(70, french[46]);
    EXPECT_EQ(93, french.back());
}

// Shown names keep their trailing blanks, unlike those from destination_name, and an end marker
// shows as an empty name.
TEST(Manifest, DisplayNames) {
    EXPECT_EQ("SAVE2", display_name(0));
    EXPECT_EQ("RECONFIG.EXE", display_name(2));
    EXPECT_EQ("MAIN.EXE", display_name(3));
    EXPECT_EQ("DATA\\MMULTI.DAT  ", display_name(4));
    EXPECT_EQ("DATA\\HSPR-0-D.TAB", display_name(6));
    EXPECT_EQ("DATA\\MISS117.DAT", display_name(70));
    EXPECT_EQ("", display_name(69));
}

TEST(Manifest, ASourceIsNamedWithBackslashesAndItsBlanks) {
    char text[INSTALL_DIR_SIZE];
    // With the buffer full of 'x', a missing terminator would show in the comparison.
    std::memset(text, 'x', sizeof text);
    entry_source_name(4, text);
    EXPECT_STREQ("datadisk\\MMULTI.DAT  ", text);
}
