// SPDX-License-Identifier: GPL-2.0-or-later
// Disk images made by mkfs.fat, mcopy, genisoimage, xorriso and zip, opened by
// their content: every kind and size gives the same small data disk, and
// every damage is refused with its reason.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "host/disk_image/open_image.h"
#include "host/disk_image/test_images.h"

namespace {

namespace fs = std::filesystem;
using namespace test_images;

// Gives each test a directory of its own with a small data disk in `tree`. Tests build images from
// that tree, open them through open(), and compare the result with `table` and `game`, the bytes
// that were written. The descriptors collect in the fixture until close_all(), which must come
// after the last read of a volume.
class Images : public testing::Test {
protected:
    fs::path dir, tree;
    Bytes table, game;

    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's files.
        dir = fs::path(testing::TempDir()) / ("kest_images_" + std::to_string(getpid()) + "_" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        // A failed run leaves its directory behind, and a later process may get the same id.
        fs::remove_all(dir);
        tree = dir / "tree";
        // One folder is in capitals and the other in small letters, so that lookups in another
        // case are really put to the test.
        fs::create_directories(tree / "DATA");
        fs::create_directories(tree / "datadisk" / "SUB");
        // The cast keeps the low byte: entry 36 is 252, and entry 37 is 259 - 256 = 3.
        for (uint32_t i = 0; i < 300; ++i) table.push_back(uint8_t(i * 7));
        // Larger than a cluster of every volume here, and not a whole number of them.
        for (uint32_t i = 0; i < 70001; ++i) game.push_back(uint8_t(i * 2654435761u >> 24));
        write_bytes(tree / "DATA" / "MTIT.TAB", table);
        write_bytes(tree / "datadisk" / "GAME39.DAT", game);
        write_bytes(tree / "datadisk" / "SUB" / "NOTE.TXT", {'x'});
        // The space and the small letters do not fit an 8.3 name, so on a FAT volume this file
        // gets a long name beside a short alias, MIXEDC~1.TXT.
        write_bytes(tree / "datadisk" / "SUB" / "Mixed Case.txt", {'y'});
    }
    void TearDown() override {
        // After a failure the images stay on disk to be looked at.
        if (!HasFailure()) fs::remove_all(dir);
    }

    // Opens the image; *why when it fails.
    bool open(const fs::path& path, ImageVolume* volume, std::string* why) {
        // The leading :: is needed, because this member function hides the system call of the same
        // name.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(fd, 0) << path;
        int bin_fd = -1;
        const bool ok = open_image(fd, path.string(), volume, &bin_fd, why);
        // The readers read through the descriptors while the test reads; they stay open.
        descriptors.push_back(fd);
        // Kept whether or not the open succeeded, since open_image() can fail after it has opened
        // the bin.
        if (bin_fd >= 0) descriptors.push_back(bin_fd);
        return ok;
    }
    std::vector<int> descriptors;
    void close_all() {
        for (int fd : descriptors) close(fd);
        descriptors.clear();
    }

    // Follows the path one name at a time through image_child(). An empty path gives the root, and
    // a missing name ends the walk with NO_NODE. After the last name `at` is one past the size,
    // which is why the loop tests with < and not with !=.
    static uint32_t find(const ImageVolume& v, const std::string& path) {
        uint32_t node = ROOT_NODE;
        size_t at = 0;
        while (at < path.size() && node != NO_NODE) {
            size_t end = path.find('/', at);
            if (end == std::string::npos) end = path.size();
            node = image_child(v, node, path.substr(at, end - at));
            at = end + 1;
        }
        return node;
    }

    // The whole file, read in pieces of `piece` bytes.
    static Bytes read(const ImageVolume& v, uint32_t node, size_t piece = 4096) {
        ImageStream s;
        Bytes out;
        // A missing file gives empty bytes, so the caller's comparison fails with its label
        // instead of the test crashing.
        if (node == NO_NODE || !v.reader->open(v, node, &s)) return out;
        Bytes buffer(piece);
        uint32_t done = 0;
        // A read shorter than the buffer marks the end. The 70001 bytes of `game` in pieces of 777
        // take 90 full reads (69930 bytes) and one of 71. A file that is a whole number of pieces
        // needs one more read, which gives 0 bytes. After a failed read the bytes so far are
        // returned, so the result is too short to match.
        do {
            if (!v.reader->read(&s, buffer, &done)) break;
            out.insert(out.end(), buffer.begin(), buffer.begin() + done);
        } while (done == piece);
        v.reader->close(&s);
        return out;
    }

    // The data disk's files are there, by any case, with their bytes.
    void expect_small_disk(const ImageVolume& v, const std::string& folder, const std::string& label) {
        const std::string at = folder.empty() ? "" : folder + "/";
        const uint32_t start = data_disk_folder(v);
        // Finding the files is not enough: data_disk_folder() must also choose the very node that
        // the test expects.
        EXPECT_EQ(start, find(v, folder.empty() ? "" : folder)) << label;
        EXPECT_EQ(read(v, find(v, at + "data/mtit.tab")), table) << label;
        // 777 is odd and divides no sector or cluster size, so the reads run across their borders.
        EXPECT_EQ(read(v, find(v, at + "DATADISK/game39.dat"), 777), game) << label;
        EXPECT_EQ(read(v, find(v, at + "DataDisk/Sub/note.txt")).size(), 1u) << label;
    }

    // Only the two folders are copied, to the root of the volume. make_fat() removes an older
    // image of the same name, so a loop may use one name again and again.
    fs::path fat(const std::string& name, uint32_t kib, const std::string& options) {
        fs::path image = dir / name;
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
        // If the tool failed, the path is returned all the same and the open that follows reports
        // it.
        EXPECT_TRUE(make_fat(image, kib, options, {tree / "DATA", tree / "datadisk"})) << name;
        return image;
    }
};

TEST_F(Images, EveryFloppySizeAndLargerVolumesReadAlike) {
    // Empty options leave the layout to mkfs.fat. The others set it by hand: -s is sectors per
    // cluster, -r root entries, -M the media byte, -F the FAT's width and -S the sector size.
    const struct {
        uint32_t kib;
        std::string options, kind;
    } cases[] = {
        {160, "-s 1 -r 64 -M 0xFE", "FAT12 image"},
        {180, "-s 1 -r 64 -M 0xFC", "FAT12 image"},
        {320, "-s 2 -r 112 -M 0xFF", "FAT12 image"},
        {360, "", "FAT12 image"},
        {720, "", "FAT12 image"},
        {1200, "", "FAT12 image"},
        {1440, "", "FAT12 image"},
        {1680, "-s 4 -r 16 -M 0xF0", "FAT12 image"},  // DMF
        {2880, "", "FAT12 image"},
        {8192, "-F 16 -s 2", "FAT16 image"},
        {40960, "-F 32 -s 1", "FAT32 image"},
        {32768, "-F 16 -S 2048 -s 1", "FAT16 image"},   // 2 KiB sectors
        {300000, "-F 32 -S 4096 -s 1", "FAT32 image"},  // 4 KiB sectors
    };
    for (const auto& c : cases) {
        const std::string label = std::to_string(c.kib) + " KiB " + c.options;
        ImageVolume v;
        std::string why;
        ASSERT_TRUE(open(fat("disk.img", c.kib, c.options), &v, &why)) << label << ": " << why;
        EXPECT_EQ(v.kind, c.kind) << label;
        expect_small_disk(v, "", label);
        // Done in each round, before the next one replaces disk.img.
        close_all();
    }
}

TEST_F(Images, APartitionTrailingBytesAndDosOneDisksAreFound) {
    // The volume as the first partition of a disk with a master boot record.
    const Bytes volume = read_bytes(fat("volume.img", 8192, "-F 16 -s 2"));
    // 2048 sectors of 512 bytes come before the volume, so it starts where the partition entry
    // below says.
    Bytes disk(size_t{2048} * 512, 0);
    const uint8_t empty_entry[16] = {0, 0, 0, 0, 0x83, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};  // a Linux one first
    // Both numbers at the end are little-endian: the start 00 08 00 00 is 0x0800 = sector 2048,
    // and the length 00 40 00 00 is 0x4000 = 16384 sectors, which is the 8192 KiB of the volume.
    const uint8_t fat_entry[16] = {0x80, 0, 0, 0, 0x06, 0, 0, 0, 0x00, 0x08, 0, 0, 0x00, 0x40, 0, 0};
    // The partition table starts at byte 446 with 16 bytes an entry, so the FAT partition at 462
    // is the second entry. The search has to pass over the first one by its type.
    std::memcpy(disk.data() + 446, empty_entry, 16);
    std::memcpy(disk.data() + 462, fat_entry, 16);
    // The signature 55 AA ends the sector; it marks a master boot record.
    disk[510] = 0x55;
    disk[511] = 0xAA;
    disk.insert(disk.end(), volume.begin(), volume.end());
    write_bytes(dir / "disk.img", disk);
    // Every open in this test fills this same object, so the test also depends on an open
    // replacing what the one before it left.
    ImageVolume v;
    std::string why;
    ASSERT_TRUE(open(dir / "disk.img", &v, &why)) << why;
    expect_small_disk(v, "", "partition");

    // Bytes after the volume's end, as some tools leave.
    Bytes padded = read_bytes(fat("floppy.img", 1440, ""));
    // The file grows from 1474560 to 1479560 bytes, which is no longer a whole number of 512-byte
    // sectors.
    padded.insert(padded.end(), 5000, 0xF6);
    write_bytes(dir / "padded.img", padded);
    ASSERT_TRUE(open(dir / "padded.img", &v, &why)) << why;
    expect_small_disk(v, "", "trailing bytes");

    // A DOS 1 disk: no parameter block, the format told by the media byte.
    for (const auto& [kib, options] : {std::pair<uint32_t, std::string>{160, "-s 1 -r 64 -M 0xFE"},
                                       {320, "-s 2 -r 112 -M 0xFF"},
                                       {360, "-s 2 -r 112 -M 0xFD"}}) {
        Bytes old = read_bytes(fat("old.img", kib, options));
        // Bytes 11 to 61 hold the parameter block and its extension, with the boot sector's own
        // copy of the media byte. After this, the first byte of the FAT is the one place that
        // still tells the format, so the options above must give exactly the layout which that
        // byte stands for.
        std::fill(old.begin() + 11, old.begin() + 62, uint8_t{0});
        write_bytes(dir / "old.img", old);
        ASSERT_TRUE(open(dir / "old.img", &v, &why)) << kib << ": " << why;
        expect_small_disk(v, "", "DOS 1, " + std::to_string(kib) + " KiB");
    }
    close_all();
}

TEST_F(Images, LabelsLongNamesDeletedEntriesAndTheE5EscapeAreRead) {
    const fs::path image = dir / "disk.img";
    // The label is stored as an entry of the root directory, which is why the test counts the
    // root's children further down.
    ASSERT_TRUE(make_fat(image, 1440, "-n KESTDISK", {tree / "DATA", tree / "datadisk"}));
    write_bytes(dir / "GONE.DAT", {1, 2, 3});
    write_bytes(dir / "XSCAPE.DAT", {4, 5});
    const std::string tools = "MTOOLS_SKIP_CHECK=1 ";
    ASSERT_TRUE(shell(tools + "mcopy -i " + quoted(image) + " " + quoted(dir / "GONE.DAT") + " " +
                      quoted(dir / "XSCAPE.DAT") + " ::/DATADISK/"));
    // Deleting only marks the directory entry. Its other bytes stay in the image, and the reader
    // must pass over them.
    ASSERT_TRUE(shell(tools + "mdel -i " + quoted(image) + " ::/DATADISK/GONE.DAT"));
    // A name that starts with byte E5 is stored with 05 in its place.
    Bytes bytes = read_bytes(image);
    // A short name is stored as 11 bytes, filled up with spaces and without the dot.
    const char wanted[11] = {'X', 'S', 'C', 'A', 'P', 'E', ' ', ' ', 'D', 'A', 'T'};
    const auto at = std::search(bytes.begin(), bytes.end(), wanted, wanted + 11);
    // Stops before the write below, which would otherwise go past the end of the bytes.
    ASSERT_NE(at, bytes.end());
    *at = 0x05;
    write_bytes(image, bytes);

    ImageVolume v;
    std::string why;
    ASSERT_TRUE(open(image, &v, &why)) << why;
    expect_small_disk(v, "", "label and long names");
    // DATA and DATADISK are the two.
    EXPECT_EQ(v.nodes[ROOT_NODE].children.size(), 2u) << "the label is no entry";
    EXPECT_EQ(find(v, "DATADISK/GONE.DAT"), NO_NODE);
    // The escape ends after E5, because S is no hexadecimal digit. The name must come back with
    // E5, not with the stored 05.
    EXPECT_EQ(read(v, find(v, "DATADISK/\xE5SCAPE.DAT")), Bytes({4, 5}));
    // The long name stands beside its short one, which is what is read.
    EXPECT_NE(find(v, "DATADISK/SUB/MIXEDC~1.TXT"), NO_NODE);
    close_all();
}

TEST_F(Images, CdImagesArchivesAndAFloppyInsideThemReadAlike) {
    ASSERT_TRUE(make_iso(dir / "plain.iso", tree, ""));
    ASSERT_TRUE(make_iso(dir / "joliet.iso", tree, "-J"));
    ASSERT_TRUE(shell("xorriso -as mkisofs -quiet -R -o " + quoted(dir / "rock.iso") + " " + quoted(tree)));
    ASSERT_TRUE(make_zip(dir / "deflated.zip", tree, false));
    ASSERT_TRUE(make_zip(dir / "stored.zip", tree, true));
    // The sheet says DISK.BIN while the file is Disk.BIN, so the bin is found only if case is
    // ignored.
    ASSERT_TRUE(make_bin_and_cue(dir / "plain.iso", dir / "Disk.BIN", dir / "disk.cue", "DISK.BIN"));
    // A data disk one folder down, as a compilation keeps it.
    fs::create_directories(dir / "deeper");
    // KEST holds both folders and OTHER holds none, so there is exactly one candidate and
    // data_disk_folder() must choose KEST.
    fs::copy(tree, dir / "deeper" / "KEST", fs::copy_options::recursive);
    fs::create_directories(dir / "deeper" / "OTHER");
    ASSERT_TRUE(make_zip(dir / "deeper.zip", dir / "deeper", false));
    // A floppy image in a zip (an .imz) and on a CD.
    fat("FLOPPY.IMA", 1440, "");
    fs::create_directories(dir / "cd");
    fs::copy_file(dir / "FLOPPY.IMA", dir / "cd" / "FLOPPY.IMA");
    // zip runs inside the directory so that the entry is the bare name FLOPPY.IMA, as the expected
    // kind spells it.
    ASSERT_TRUE(shell("cd " + quoted(dir) + " && zip -q -9 disk.imz FLOPPY.IMA"));
    ASSERT_TRUE(make_iso(dir / "floppy.iso", dir / "cd", ""));

    // `folder` is where the data disk must be found, with an empty string for the root. For a
    // floppy inside another image it is the floppy's own root, since the inner volume takes the
    // archive's place.
    const struct {
        const char* file;
        const char* kind;
        const char* folder;
    } cases[] = {
        {"plain.iso", "ISO 9660 image", ""},
        {"joliet.iso", "ISO 9660 image", ""},
        {"rock.iso", "ISO 9660 image", ""},
        {"deflated.zip", "zip archive", ""},
        {"stored.zip", "zip archive", ""},
        {"disk.cue", "ISO 9660 image", ""},
        {"Disk.BIN", "ISO 9660 image", ""},  // raw sectors without their cue sheet
        {"deeper.zip", "zip archive", "KEST"},
        {"disk.imz", "FAT12 image (FLOPPY.IMA in the zip archive)", ""},
        {"floppy.iso", "FAT12 image (FLOPPY.IMA in the ISO 9660 image)", ""},
    };
    for (const auto& c : cases) {
        ImageVolume v;
        std::string why;
        ASSERT_TRUE(open(dir / c.file, &v, &why)) << c.file << ": " << why;
        EXPECT_EQ(v.kind, c.kind) << c.file;
        expect_small_disk(v, c.folder, c.file);
        close_all();
    }
}

// Each way an image can be damaged: refused with the reason, never a hang.
TEST_F(Images, DamagedImagesAreRefusedWithTheirReason) {
    const Bytes floppy = read_bytes(fat("floppy.img", 1440, ""));
    ASSERT_TRUE(make_iso(dir / "disk.iso", tree, "-J"));
    ASSERT_TRUE(make_zip(dir / "disk.zip", tree, false));
    const Bytes iso = read_bytes(dir / "disk.iso");
    const Bytes zip = read_bytes(dir / "disk.zip");
    // The FAT12 entry of cluster n, and the directory entry of a file by its 8.3 name.
    auto set_fat12 = [](Bytes& b, uint32_t n, uint32_t value) {
        // Both copies of the FAT are changed, so the damage is there whichever one is read. On
        // this floppy the first follows the boot sector and is 9 sectors long, so the second
        // starts at byte 5120.
        for (const size_t fat : {size_t{512}, size_t{512 + 9 * 512}}) {
            // Entries are 12 bits wide, so two of them share three bytes. Entry 4 starts at byte 6
            // and is the low 12 bits of the pair; entry 5 starts at byte 7 and is the high 12
            // bits. The four bits left over belong to the neighbour and must be kept.
            const size_t at = fat + n * 3 / 2;
            const uint32_t pair = b[at] | b[at + 1] << 8;
            const uint32_t now = n & 1 ? (pair & 0x000F) | value << 4 : (pair & 0xF000) | value;
            b[at] = uint8_t(now);
            b[at + 1] = uint8_t(now >> 8);
        }
    };
    auto entry_of = [](Bytes& b, const char* name83) {
        // Only the first 11 characters are compared, even when a longer name is passed. A name
        // that is not found gives the size of the bytes.
        return static_cast<size_t>(std::search(b.begin(), b.end(), name83, name83 + 11) - b.begin());
    };
    // The helper takes a plain reference so that one function serves all the copies; it only
    // searches, so `floppy` is not changed.
    const size_t game_entry = entry_of(const_cast<Bytes&>(floppy), "GAME39  DAT");
    ASSERT_LT(game_entry, floppy.size());
    // Bytes 26 and 27 of a directory entry are the file's first cluster, low byte first.
    const uint32_t game_first = floppy[game_entry + 26] | floppy[game_entry + 27] << 8;

    std::vector<std::pair<std::string, Bytes>> damaged;
    damaged.emplace_back("text", Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
    damaged.emplace_back("empty", Bytes{});
    Bytes boot = floppy;
    // Makes the sector size 3, while the rest of the boot sector still looks like a FAT volume's.
    boot[11] = 3;  // bytes per sector
    boot[12] = 0;
    damaged.emplace_back("boot", boot);
    Bytes loop = floppy;
    // The fourth cluster points back to the first. This counts on mcopy having laid the file out
    // in consecutive clusters on the fresh volume, as do the cases below.
    set_fat12(loop, game_first + 3, game_first);
    damaged.emplace_back("loop", loop);
    Bytes leaves = floppy;
    // 0xFEF is an ordinary cluster number, 4079, and no end mark, but a 1440 KiB floppy has fewer
    // than 2900 clusters.
    set_fat12(leaves, game_first + 1, 0xFEF);
    damaged.emplace_back("leaves", leaves);
    Bytes crossed = floppy;
    const size_t table_entry = entry_of(crossed, "MTIT    TAB");
    crossed[table_entry + 26] = uint8_t(game_first + 2);  // starts inside the other file's chain
    crossed[table_entry + 27] = uint8_t((game_first + 2) >> 8);
    damaged.emplace_back("crossed", crossed);
    Bytes shorter = floppy;
    // 0xFFF ends the chain after three clusters, far too few for 70001 bytes.
    set_fat12(shorter, game_first + 2, 0xFFF);
    damaged.emplace_back("short", shorter);
    // The boot sector is still whole, so the image is recognised and then found to be too short.
    damaged.emplace_back("truncated", Bytes(floppy.begin(), floppy.begin() + 512000));
    Bytes bad_zip = zip;
    // The name is 19 characters long, so this is the first byte after it in the entry's local
    // header. Starting 200 bytes further on puts the change in the file's packed data and leaves
    // the headers readable.
    const size_t data_at = entry_of(bad_zip, "datadisk/GAME39.DAT") + 19;
    for (size_t i = data_at + 200; i < data_at + 260; ++i) bad_zip[i] ^= 0x5A;
    damaged.emplace_back("zip", bad_zip);
    // A zip keeps its central directory at the end, so the first half has none.
    damaged.emplace_back("zip-cut", Bytes(zip.begin(), zip.begin() + static_cast<long>(zip.size() / 2)));
    Bytes bad_iso = iso;
    // Sector 16 is the primary volume descriptor, and the root directory's record fills its bytes
    // 156 to 189.
    for (size_t i = 16 * 2048 + 150; i < 16 * 2048 + 190; ++i) bad_iso[i] = 0xFF;  // the root's record
    damaged.emplace_back("iso", bad_iso);
    // 34816 is 17 * 2048: the first volume descriptor is kept and everything after it is gone.
    damaged.emplace_back("iso-cut", Bytes(iso.begin(), iso.begin() + 34816));
    // A volume larger than the image: libarchive would take a directory's
    // stated size as the buffer to read it into.
    Bytes huge_iso = iso;
    // These four bytes are the low-byte-first copy of the volume's size in blocks. 4294967295
    // blocks of 2048 bytes make the 8796093020160 bytes that the expected reason names.
    std::fill(huge_iso.begin() + 32848, huge_iso.begin() + 32852, uint8_t{0xFF});  // sector 16, byte 80
    damaged.emplace_back("iso-huge", huge_iso);
    const std::string cue = "FILE \"gone.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n";
    damaged.emplace_back("cue", Bytes(cue.begin(), cue.end()));
    // disk.iso does exist in this directory, so the refusal comes from the kind of track and not
    // from a missing file.
    const std::string audio = "FILE \"disk.iso\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
    damaged.emplace_back("audio-cue", Bytes(audio.begin(), audio.end()));

    // Each text is only a part of the full reason. Every name in `damaged` needs an entry here,
    // because at() throws for a missing one.
    const std::map<std::string, std::string> reasons = {
        {"text", "not a disk image or archive"},
        {"empty", "an empty file"},
        {"boot", "broken boot sector"},
        {"loop", "GAME39.DAT loops or crosses another chain"},
        {"leaves", "GAME39.DAT leaves the volume"},
        {"crossed", "loops or crosses another chain"},
        {"short", "GAME39.DAT is shorter than the file"},
        {"truncated", "truncated"},
        {"zip", "damaged"},
        {"zip-cut", "damaged"},
        {"iso", "damaged"},
        {"iso-cut", "truncated: the ISO 9660 volume is"},
        {"iso-huge", "truncated: the ISO 9660 volume is 8796093020160 bytes"},
        {"cue", "the cue sheet names gone.bin, which is missing"},
        {"audio-cue", "no MODE1 data track"},
    };
    for (const auto& [name, bytes] : damaged) {
        // The files have no extension, so the content alone decides how each is opened.
        write_bytes(dir / name, bytes);
        ImageVolume v;
        std::string why;
        EXPECT_FALSE(open(dir / name, &v, &why)) << name;
        EXPECT_NE(why.find(reasons.at(name)), std::string::npos) << name << ": " << why;
        // A reason must stay on one line.
        EXPECT_EQ(why.find('\n'), std::string::npos) << name;
        close_all();
    }
}

TEST_F(Images, AnImageWithoutADataDiskOpensAtItsRoot) {
    // These images open without error; only the search for the data disk finds nothing it can
    // choose, and it falls back to the root.
    const struct {
        std::vector<std::string> folders;
        std::string note;
    } cases[] = {
        {{}, "no folder at all"},
        {{"A/data", "A/datadisk", "B/data", "B/datadisk"}, "two data disks, one folder down each"},
        {{"A/B/data", "A/B/datadisk"}, "two folders down"},
    };
    for (const auto& c : cases) {
        fs::remove_all(dir / "t");
        fs::create_directories(dir / "t");
        // Gives zip something to store in the case that has no folders.
        write_bytes(dir / "t" / "README", {'r'});
        // The folders stay empty. zip -r stores an entry for a directory too, so they are still in
        // the archive.
        for (const std::string& f : c.folders) fs::create_directories(dir / "t" / f);
        ASSERT_TRUE(make_zip(dir / "t.zip", dir / "t", false));
        ImageVolume v;
        std::string why;
        ASSERT_TRUE(open(dir / "t.zip", &v, &why)) << c.note << ": " << why;
        EXPECT_EQ(data_disk_folder(v), ROOT_NODE) << c.note;
        close_all();
    }
}

}  // namespace
