// SPDX-License-Identifier: GPL-2.0-or-later
// Writes the seed corpus of every fuzz target into fuzz/corpus/<target>/:
// small files of the demo world, the unpacker's worked example, and scripts,
// plans and paths of the kind the tests use. Run it after a change of the
// input formats below; its output is kept in the tree.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "rnc/rnc_pack.h"
#include "tools/mkdemo/demo_world.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// Set once in main before the first seeder runs. seed() puts each target's directory under it, so
// a call made earlier would write below the current directory instead.
fs::path corpus;

// A file that cannot be opened gives an empty result and no error, so a caller that indexes into
// the bytes depends on the file being there.
Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Both text and binary seeds end up here. The target's directory is made on demand, and a file of
// the same name is replaced, so a second run does not pile up copies. A seed that is renamed or
// dropped from the code leaves its old file behind.
void seed(const std::string& target, const std::string& name, const Bytes& bytes) {
    fs::create_directories(corpus / target);
    std::ofstream out(corpus / target / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The text comes as a std::string with its own length, so zero bytes inside it reach the file.
// Several seeds use them as separators.
void seed_text(const std::string& target, const std::string& name, const std::string& text) {
    seed(target, name, Bytes(text.begin(), text.end()));
}

// Lowest byte first, the opposite of be32: 4096 is written as 00 10 00 00.
void put_u32(Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// Highest byte first, as the packed header stores its sizes. The caller must make sure that four
// bytes exist from `at` on.
uint32_t be32(const Bytes& b, size_t at) {
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// The unpacker's input: the room, the bytes present, then the file.
Bytes unpack_input(const Bytes& file, uint32_t room, uint32_t present) {
    Bytes out;
    // rnc_unpack_fuzz takes the room first and the bytes present second, and treats what is left
    // as the packed file, so this order must match it.
    put_u32(out, room);
    put_u32(out, present);
    out.insert(out.end(), file.begin(), file.end());
    return out;
}

const Bytes WORKED_EXAMPLE = {0x52, 0x4E, 0x43, 0x01, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00,
                              0x0F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x8C, 0x80, 0x18, 0x00,
                              0x41, 0x00, 0x20, 0x04, 0x00, 0xC6, 0x61, 0x62, 0x63, 0x00, 0x00};

// Needs files of at least 18 bytes, since the size at offset 4 and the whole header are read
// without a check. For the worked example the unpacked size is 12, which gives rooms of 268 and
// 12.
void rnc_seeds(const std::vector<std::pair<std::string, Bytes>>& packed) {
    for (const auto& [name, file] : packed) {
        const uint32_t unpacked = be32(file, 4);
        const auto size = uint32_t(file.size());
        seed("rnc_unpack", name, unpack_input(file, unpacked + 256, size));
        seed("rnc_unpack", name + ".tight", unpack_input(file, unpacked, size));
        // The whole file is still stored; the count alone tells the target to stop halfway. For
        // the worked example that is 33 / 2 = 16 bytes, less than a full header.
        seed("rnc_unpack", name + ".cut", unpack_input(file, unpacked + 256, size / 2));
        // Eighteen bytes reach just past the chunk count at offset 17, the last field the header
        // target compares.
        seed("rnc_header", name, Bytes(file.begin(), file.begin() + 18));
    }
    seed("rnc_round_trip", "empty", {});
    seed_text("rnc_round_trip", "text", "COPY C:\\KEST\\BACK_KES\\*.DAT C:\\KEST\\DATA\r\n\r\n");
    Bytes runs;
    // Every seventh byte is the low eight bits of its index and the rest cycle through a, b and c,
    // so repeats are broken up by changing bytes: i = 7 gives 7, i = 8 gives 'c', and i = 259
    // wraps to 3.
    for (int i = 0; i < 600; ++i) runs.push_back(uint8_t(i % 7 == 0 ? i : 'a' + i % 3));
    seed("rnc_round_trip", "runs", runs);
    seed("rnc_round_trip", "abc", {'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c'});
}

void screen_seeds(const fs::path& data) {
    const std::string marker = "#KEST-FILE#";
    // Two bytes for the pointer's position come first, then the four files in the order of
    // `names`.
    Bytes input = {160, 128};
    const char* names[] = {"mpalette.dat", "mpointer.dat", "mpointer.tab", "mtit.dat"};
    for (int i = 0; i < 4; ++i) {
        const Bytes part = read_file(data / names[i]);
        input.insert(input.end(), part.begin(), part.end());
        // The marker stands between files and not after the last, so four files have three
        // markers. The files differ in length, and no lengths are stored.
        if (i < 3) input.insert(input.end(), marker.begin(), marker.end());
    }
    seed("screen_files", "demo", input);
    input[0] = 255;  // the pointer at the far corner, clipped
    input[1] = 255;
    seed("screen_files", "demo-corner", input);
}

void script_seeds() {
    seed_text("input_script", "example",
              "key ENTER\nuntil STATE_PATH_ENTRY\nwait 1\nkey ENTER\nuntil STATE_FINISHED\nwait 1\n"
              "snap end.png\nkey ESC\n");
    seed_text("input_script", "keys",
              "# every form of key\nkey ESC\nkey a\nkey F10\nkey 0x1c\nkey 28 13\nkey BACKSLASH\n"
              "key LBRACKET 0\n\ntype C:\\GAMES\\KEST ~!\n");
    seed_text("input_script", "mouse",
              "mouse 580 340\nwait 1\npress\nwait 1\nrelease\nrpress\nrrelease\nmouse -5 9999\n"
              "dump title.raw\n");
    seed_text("input_script", "bad", "key ENTER\nwait x\n");
}

void plan_seeds() {
    const char* plans[] = {
        "read:*/datadisk/GAME39.DAT:ENOMEDIUM:1,stat:*/datadisk/GAME39.DAT:ENOENT:2",
        "create:*/restkes.bat:ENOMEDIUM:1",
        "remove:*:EACCES,rename:*:EROFS:4,flush:*:EIO,close:*:EIO,chdir:*:ENODEV,seek:*:EIO,mkdir:*:ENOMEDIUM",
        "write:*/KEST/*:ENOSPC:3+,space:*/KEST/DATA/*:70000,statfs:*:EIO:2",
        "open:*MAP01*:ENOENT,read:C\\:*:EIO",
        "read:*:EIO:2++",
    };
    int n = 0;
    for (const char* plan : plans) {
        // A zero byte ends the plan and another ends the first path. The five-byte strings are one
        // operation byte and a four-byte count; in put_u32's byte order 10 27 00 00 is 10000.
        // Their length is given explicitly because a bare literal would end at its first zero.
        std::string input = plan;
        // Then questions: an operation byte, a count, a path.
        input += std::string(1, '\0') + std::string("\x04\x10\x27\x00\x00", 5) + "/c/KEST/DATA/MAIN.EXE" +
                 std::string(1, '\0') + std::string("\x09\x00\x00\x00\x00", 5) + "/c/KEST/DATA";
        seed_text("fault_plan", "plan" + std::to_string(++n), input);
    }
}

void path_seeds() {
    const std::pair<const char*, const char*> paths[] = {
        {"C:\\KEST", "C:KEST\\DATA\\MAIN.EXE "}, {"D:\\GAMES\\\\KEST\\", "D:..\\..\\..\\x"},
        {"C:", "C:/KEST//DATA//HSPR-0-D.DAT"},   {"/HOME/ME/GAMES/KEST", "relative\\..\\.\\name  \\"},
        {"c:\\kest\\data\\.", "z:\\nowhere"},
    };
    int n = 0;
    // The first path becomes a std::string before the zero byte is added; adding a char to a bare
    // pointer would move the pointer instead of joining text.
    for (const auto& [first, second] : paths)
        seed_text("dos_path", "path" + std::to_string(++n), std::string(first) + '\0' + second);
}

// The directory of the configuration file and the home, then the text.
void dosbox_seed(const std::string& name, const std::string& text) {
    // Two zero bytes divide the three fields, so the text that follows may hold line breaks and
    // quotes of its own.
    seed_text("dosbox_config", name, std::string("/home/me/.config/dosbox") + '\0' + "/home/me" + '\0' + text);
}

void dosbox_seeds() {
    dosbox_seed("dosbox",
                "# This is the configuration file for DOSBox 0.74-3.\n[sdl]\nfullscreen=false\n"
                "[dosbox]\nmemsize=16\n[autoexec]\n# Lines in this section will be run at startup.\n"
                "mount c ~/dos\nmount d /media/cdrom -t cdrom -label KEST\nc:\ncd KEST\n");
    dosbox_seed("staging",
                "[sdl]\noutput = opengl\n[render]\nglshader = crt-auto\n[autoexec]\r\n"
                "@echo off\r\nMOUNT C \"/home/me/My Games/dos\" -freesize 1024\r\n"
                "imgmount d /home/me/kest.iso -t iso\r\nmount -u c\r\nmount C: /home/me/dos -ro\r\n");
    // Gathers the less usual forms: a relative directory, an overlay, a floppy, a quote inside a
    // quoted path, two kinds of commented mounts, a second autoexec heading with odd spacing, and
    // unmounts with the option before and after the drive.
    dosbox_seed("x",
                "[sdl]\nautolock=true\n[dosbox]\nmachine=svga_s3\n[autoexec]\n"
                "mount c dos -pr\nmount e /base -t overlay\nMount A /home/me/floppy -t floppy\n"
                "mount d \"/cd\"rom\" files\" -usecd 0\n:: mount f /commented\nrem mount g /rem\n"
                "[ AutoExec ]\nmount -u a\nmount c -u\nmount z ~\n");
    dosbox_seed("open-quote", "[autoexec]\nmount c /x\nmount d \"/open\n");
    // One line past the limit: refused whole, and the fuzzer learns to make long inputs.
    dosbox_seed("long-line", "[autoexec]\nmount c /" + std::string(16400, 'a') + "\n");
}

// Restore scripts as the installer writes them, and ones it never would.
void restore_seeds() {
    // In restore_script_fuzz the three names lead to one game directory: drive D reaches it
    // through a link, and a leading "~" is replaced by drive C's directory.
    const char* dirs[] = {"C:\\KEST", "D:\\GAMES\\KEST", "~/KEST"};
    int n = 0;
    for (const char* d : dirs) {
        const std::string dir = d;
        seed_text("restore_script", "installer" + std::to_string(++n),
                  "COPY " + dir + "\\BACK_KES\\*.DAT " + dir + "\\DATA\r\n\r\n" + "COPY " + dir +
                      "\\BACK_KES\\SOUND-D.TAB  " + dir + "\\DATA\\SOUND-D.TAB\r\n" + "COPY " + dir +
                      "\\BACK_KES\\MAIN.EXE  " + dir + "\\MAIN.EXE\r\n");
    }
    // The first line has lost its COPY and the last one its target.
    seed_text("restore_script", "cut-short",
              "C:\\KEST\\BACK_KES\\*.DAT C:\\KEST\\DATA\r\n\r\n"
              "COPY C:\\KEST\\BACK_KES\\MAIN.EXE  \r\n");
    // Most of these lines aim at something restore_script_fuzz sets up or forbids: the OUT link
    // that leaves the game directory, a target in BACK_KES, the script itself, a file copied onto
    // itself, "..", and the LINK.DAT link. Z is a drive that target leaves unset.
    seed_text("restore_script", "hostile",
              "@copy c:\\kest\\back_kes\\map01.dat c:\\kest\\out\\F.DAT /Y\r\n"
              "COPY C:\\KEST\\DATA\\MAP01.DAT C:\\KEST\\BACK_KES\\MAP01.DAT\r\n"
              "COPY C:\\KEST\\DATA\\MAP01.DAT C:\\KEST\\restkes.bat\r\n"
              "COPY C:\\KEST\\DATA\\MAP01.DAT C:\\KEST\\DATA\\MAP01.DAT\r\n"
              "COPY C:\\KEST\\..\\BESIDE.DAT C:\\KEST\\DATA\r\n"
              "COPY C:\\KEST\\DATA\\LINK.DAT C:\\KEST\\MAIN.EXE\r\n"
              "COPY C:\\KEST\\DATA\\*.* C:\\KEST\\..\\\r\n"
              "COPY C:\\KEST\\BACK_KES C:\\KEST\\DATA\\NEW.DAT\r\n"
              "COPY Z:\\X.DAT C:\\KEST\\DATA\r\n");
    // The literal is split after \x1A because C is a hex digit: joined to COPY, the escape would
    // swallow it. The byte is DOS's end-of-file mark, here with one more command behind it.
    seed_text("restore_script", "skipped",
              "REM a comment\r\n:: another\r\nECHO hello\r\nCOPY a+b c\r\nCOPY \"a b\" c\r\nCOPY /A a b\r\n"
              "COPY a *.DAT\r\nCOPY C:\\K*\\A.DAT b\r\nCOPY a\x01 b\r\nDEL C:\\KEST\\MAIN.EXE\r\n"
              "copy MAP??.DAT GAME0?.D*\r\nCOPY a b\x1A"
              "COPY e f\r\n");
}

// Records of added files as the installer writes them, and damaged ones.
void record_seeds() {
    seed_text("install_record", "record",
              "kest-install record 1\ndir /home/me/dos/KEST\nadded DATA\\MISS39.DAT\n"
              "existed DATA\\HSPR-0-D.DAT\nadded MAIN.EXE\n");
    seed_text("install_record", "empty", "kest-install record 1\ndir /\n");
    seed_text("install_record", "twice", "kest-install record 1\ndir /x\nadded A\nexisted A\n");
    // Ends inside a file name, with no line break, like a write that was interrupted.
    seed_text("install_record", "cut", "kest-install record 1\ndir /home/me/dos/KEST\nadded DATA\\MI");
    seed_text("install_record", "other", "kest-install record 2\ndir relative\nremoved X\n");
    // Sixty-four hex digits have the form of a SHA-256 sum, and no file is hashed for it. The
    // names on the installed and saved lines below also have an added or existed line, which the
    // target demands of a record it accepts.
    const std::string sum(64, 'c');
    seed_text("install_record", "sums",
              "kest-install record 2\ndir /home/me/dos/KEST\nadded DATA\\MISS39.DAT\nexisted MAIN.EXE\n"
              "installed 2048 " +
                  sum + " DATA\\MISS39.DAT\ninstalled 5 " + sum + " MAIN.EXE\nsaved 4 " + sum + " MAIN.EXE\n");
}

// ---- disk images, made with the tools people make them with

bool shell(const std::string& command) {
    // True only when the command exits with status 0. Its output is discarded, so callers print
    // their own message. Paths are put into commands unquoted and must hold no spaces or shell
    // characters.
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;  // NOLINT(cert-env33-c): the tools
}

// The FAT target's form: the image's size and the runs of non-zero sectors.
Bytes sparse_image(const Bytes& image, uint32_t piece) {
    // After the two numbers come runs, each a four-byte offset, a two-byte length and the data.
    // Sectors of zeros are left out, which keeps a 40 MB image small, and the total size up front
    // preserves a zero tail. An image of nothing but zeros becomes just eight bytes.
    Bytes out;
    put_u32(out, static_cast<uint32_t>(image.size()));
    put_u32(out, piece);
    constexpr size_t SECTOR = 512;
    for (size_t at = 0; at < image.size();) {
        const size_t end = std::min(image.size(), at + SECTOR);
        bool zero = true;
        for (size_t i = at; i < end && zero; ++i) zero = image[i] == 0;
        if (zero) {
            at = end;
            continue;
        }
        size_t run_end = end;
        // The length has to fit in two bytes. A run stops at 127 sectors, 65024 bytes, because one
        // more would make 65536; the rest then starts a new run right behind it.
        while (run_end < image.size() && run_end - at + SECTOR <= 65535) {
            const size_t next = std::min(image.size(), run_end + SECTOR);
            bool next_zero = true;
            for (size_t i = run_end; i < next && next_zero; ++i) next_zero = image[i] == 0;
            if (next_zero) break;
            run_end = next;
        }
        put_u32(out, static_cast<uint32_t>(at));
        out.push_back(uint8_t(run_end - at));
        out.push_back(uint8_t((run_end - at) >> 8));
        out.insert(out.end(), image.begin() + static_cast<long>(at), image.begin() + static_cast<long>(run_end));
        at = run_end;
    }
    return out;
}

// Unlike sparse_image, this keeps no record of the original size, so the target sees a file that
// is really shorter. Input of zeros alone becomes empty.
Bytes trimmed_of_zeros(Bytes bytes) {
    while (!bytes.empty() && bytes.back() == 0) bytes.pop_back();
    return bytes;
}

Bytes with_piece(const Bytes& file, uint32_t piece) {
    Bytes out;
    put_u32(out, piece);
    out.insert(out.end(), file.begin(), file.end());
    return out;
}

// A data disk in miniature: both folders, a file in each, one in a folder below.
void small_tree(const fs::path& tree, const fs::path& data) {
    fs::create_directories(tree / "DATA");
    fs::create_directories(tree / "datadisk" / "SUB");
    fs::copy_file(data / "mpointer.tab", tree / "DATA" / "MPOINTER.TAB");
    fs::copy_file(data / "mpointer.dat", tree / "datadisk" / "MPOINTER.DAT");
    // Lower case, a space and a long extension-bearing name do not fit DOS's 8.3 form, so the
    // images need their long-name records for it.
    std::ofstream(tree / "datadisk" / "SUB" / "Mixed Case.txt") << "a long name\n";
}

void image_seeds(const fs::path& scratch, const fs::path& data) {
    const fs::path tree = scratch / "seed-tree";
    // copy_file in small_tree fails when its target exists, so a tree left by an earlier run has
    // to go first.
    fs::remove_all(tree);
    small_tree(tree, data);
    const std::string t = tree.string();
    const std::string copy = "MTOOLS_SKIP_CHECK=1 mcopy -s -i ";
    // The fixed volume id keeps that field the same from run to run. Sizes are in units of 1024
    // bytes and, with the cluster size, must suit the FAT type: 40960 gives 81920 sectors, and at
    // one sector per cluster that stays above the 65525 clusters FAT32 needs even after the tables
    // are taken off.
    const struct {
        const char* name;
        const char* format;
    } fats[] = {
        {"fat12-160k", "mkfs.fat -i 4B455354 -C IMG 160"},
        {"fat12-1440k", "mkfs.fat -i 4B455354 -M 0xF0 -C IMG 1440"},
        {"fat12-dmf", "mkfs.fat -i 4B455354 -M 0xF0 -s 4 -r 16 -C IMG 1680"},
        {"fat16-8m", "mkfs.fat -i 4B455354 -F 16 -s 2 -C IMG 8192"},
        {"fat32-40m", "mkfs.fat -i 4B455354 -F 32 -s 1 -C IMG 40960"},
    };
    for (const auto& fat : fats) {
        const fs::path image = scratch / (std::string(fat.name) + ".img");
        // mkfs.fat -C creates the image file itself, so one from an earlier run is removed.
        fs::remove(image);
        std::string format = fat.format;
        format.replace(format.find("IMG"), 3, image.string());
        // The copy is tried only if formatting worked. Either failure ends the program, and seeds
        // written up to then stay in the corpus.
        if (!shell(format) || !shell(copy + image.string() + " " + t + "/DATA " + t + "/datadisk ::/")) {
            std::fprintf(stderr, "cannot make %s (mkfs.fat and mcopy)\n", fat.name);
            std::exit(1);
        }
        const Bytes bytes = read_file(image);
        seed("fat_image", fat.name, sparse_image(bytes, 4096));
        // The same image with a piece that is no multiple of the 512-byte sector.
        seed("fat_image", std::string(fat.name) + ".odd-reads", sparse_image(bytes, 777));
        if (std::string(fat.name) == "fat12-160k") {
            // DOS 1: no parameter block, the media byte alone.
            Bytes dos1 = bytes;
            // Clears bytes 11 to 61, the parameter block and the fields behind it, and leaves the
            // jump and the system name before them. The first table begins at byte 512, right
            // after the single boot sector, and its first byte is the media byte.
            std::fill(dos1.begin() + 11, dos1.begin() + 62, uint8_t{0});
            dos1[512] = 0xFE;
            seed("fat_image", "fat12-dos1", sparse_image(dos1, 512));
            // The volume as the first partition of a disk.
            Bytes disk(size_t{63} * 512, 0);
            // Start and length are sector counts, lowest byte first: 63 matches the padding before
            // the volume, and 0x140 is 320 sectors, or 160K. Both must change along with the
            // padding or the image. The entry goes to offset 446, the first slot of the partition
            // table.
            const uint8_t entry[16] = {0x80, 0, 0, 0, 0x01, 0, 0, 0, 63, 0, 0, 0, 0x40, 0x01, 0, 0};
            std::copy(entry, entry + 16, disk.begin() + 446);
            disk[510] = 0x55;
            disk[511] = 0xAA;
            disk.insert(disk.end(), bytes.begin(), bytes.end());
            seed("fat_image", "fat12-partition", sparse_image(disk, 4096));
            seed("disk_archive", "fat12-160k", with_piece(trimmed_of_zeros(bytes), 4096));
            // The 160K image in a zip, as an .imz holds its .ima.
            const fs::path zip = scratch / "disk.imz";
            // zip adds to an archive that already exists, so an old one would carry its contents
            // over.
            fs::remove(zip);
            // Changing directory first stores the image under its bare name. A failure here just
            // leaves this seed out, while those in the loops end the program.
            if (shell("cd " + scratch.string() + " && zip -q -9 " + zip.string() + " fat12-160k.img"))
                seed("disk_archive", "imz", with_piece(read_file(zip), 4096));
        }
    }
    const struct {
        const char* name;
        const char* command;
    } archives[] = {
        {"zip-deflated", "cd TREE && zip -q -r OUT ."},
        {"zip-stored", "cd TREE && zip -q -0 -r OUT ."},
        {"iso", "genisoimage -quiet -o OUT TREE"},
        {"iso-joliet", "genisoimage -quiet -J -o OUT TREE"},
        {"iso-rock-ridge", "xorriso -as mkisofs -quiet -R -o OUT TREE"},
    };
    for (const auto& archive : archives) {
        const fs::path out = scratch / (std::string(archive.name) + ".out");
        fs::remove(out);
        std::string command = archive.command;
        // Each search starts again from the front, so the tree's path must not contain TREE, or
        // the loop would not end. Nor may it contain OUT, which is filled in afterwards at its
        // first occurrence.
        for (size_t at; (at = command.find("TREE")) != std::string::npos;) command.replace(at, 4, t);
        command.replace(command.find("OUT"), 3, out.string());
        if (!shell(command)) {
            std::fprintf(stderr, "cannot make %s (zip, genisoimage, xorriso)\n", archive.name);
            std::exit(1);
        }
        const Bytes bytes = read_file(out);
        seed("disk_archive", archive.name, with_piece(trimmed_of_zeros(bytes), 4096));
        if (std::string(archive.name) == "iso") {
            // The same as raw MODE1 sectors of a CD image's bin.
            Bytes raw;
            // Each 2048 bytes of data become a 2352-byte sector: twelve sync bytes (a zero, ten
            // FF, a zero), three address bytes left zero, the mode at offset 15, the data from 16,
            // and 288 zero bytes where the check codes would be. A short last block is padded with
            // zeros.
            for (size_t at = 0; at < bytes.size(); at += 2048) {
                Bytes sector(2352, 0);
                std::fill(sector.begin() + 1, sector.begin() + 11, uint8_t{0xFF});
                sector[15] = 1;
                std::copy(bytes.begin() + static_cast<long>(at),
                          bytes.begin() + static_cast<long>(std::min(bytes.size(), at + 2048)),
                          sector.begin() + 16);
                raw.insert(raw.end(), sector.begin(), sector.end());
            }
            seed("disk_archive", "iso-raw-sectors", with_piece(trimmed_of_zeros(raw), 4096));
        }
    }
    // Only the sheet goes into the seed; the disk.bin it names does not come with it.
    const std::string cue = "FILE \"disk.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n";
    seed("disk_archive", "cue", with_piece(Bytes(cue.begin(), cue.end()), 4096));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR SCRATCH_DIR\n", argv[0]);
        return 2;
    }
    corpus = argv[1];
    // The tools run after a change of directory, so a relative path here would point them to the
    // wrong place.
    const fs::path world = argv[2];
    // Comes before the seeders because the packed files, the screen files and the small tree are
    // all read from this world.
    if (make_demo_world(world.c_str()) != 0) {
        std::fprintf(stderr, "the demo world could not be made in %s\n", world.c_str());
        return 1;
    }
    const fs::path data = world / "disk" / "data";
    std::vector<std::pair<std::string, Bytes>> packed = {
        {"worked-example", WORKED_EXAMPLE},
        {"mpointer", read_file(data / "mpointer.dat")},
        {"mtit", read_file(data / "mtit.dat")},
        {"multiopt", read_file(world / "disk" / "datadisk" / "MultiOpt.dat")},
    };
    Bytes small;
    const Bytes plain = read_file(data / "mpointer.tab");
    // Adds a file from the project's own packer to the ready-made ones. If it refuses, the run
    // ends before a seed is written.
    if (pack_rnc(plain, small) != 0) return 1;
    packed.emplace_back("packed-table", small);
    rnc_seeds(packed);
    screen_seeds(data);
    script_seeds();
    plan_seeds();
    path_seeds();
    dosbox_seeds();
    restore_seeds();
    record_seeds();
    // Runs last, as it depends on outside tools and may exit; by then the other targets have their
    // seeds.
    image_seeds(world, data);
    return 0;
}
