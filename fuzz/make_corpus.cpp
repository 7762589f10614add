// SPDX-License-Identifier: GPL-2.0-or-later
// Writes the seed corpus of every fuzz target into fuzz/corpus/<target>/:
// small files of the demo world, the unpacker's worked example, and scripts,
// plans and paths of the kind the tests use. Run it after a change of the
// input formats below; its output is kept in the tree.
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

fs::path corpus;

Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void seed(const std::string& target, const std::string& name, const Bytes& bytes) {
    fs::create_directories(corpus / target);
    std::ofstream out(corpus / target / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void seed_text(const std::string& target, const std::string& name, const std::string& text) {
    seed(target, name, Bytes(text.begin(), text.end()));
}

void put_u32(Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

uint32_t be32(const Bytes& b, size_t at) {
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// The unpacker's input: the room, the bytes present, then the file.
Bytes unpack_input(const Bytes& file, uint32_t room, uint32_t present) {
    Bytes out;
    put_u32(out, room);
    put_u32(out, present);
    out.insert(out.end(), file.begin(), file.end());
    return out;
}

const Bytes WORKED_EXAMPLE = {0x52, 0x4E, 0x43, 0x01, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00,
                              0x0F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x8C, 0x80, 0x18, 0x00,
                              0x41, 0x00, 0x20, 0x04, 0x00, 0xC6, 0x61, 0x62, 0x63, 0x00, 0x00};

void rnc_seeds(const std::vector<std::pair<std::string, Bytes>>& packed) {
    for (const auto& [name, file] : packed) {
        const uint32_t unpacked = be32(file, 4);
        const auto size = uint32_t(file.size());
        seed("rnc_unpack", name, unpack_input(file, unpacked + 256, size));
        seed("rnc_unpack", name + ".tight", unpack_input(file, unpacked, size));
        seed("rnc_unpack", name + ".cut", unpack_input(file, unpacked + 256, size / 2));
        seed("rnc_header", name, Bytes(file.begin(), file.begin() + 18));
    }
    seed("rnc_round_trip", "empty", {});
    seed_text("rnc_round_trip", "text", "COPY C:\\KEST\\BACK_KES\\*.DAT C:\\KEST\\DATA\r\n\r\n");
    Bytes runs;
    for (int i = 0; i < 600; ++i) runs.push_back(uint8_t(i % 7 == 0 ? i : 'a' + i % 3));
    seed("rnc_round_trip", "runs", runs);
    seed("rnc_round_trip", "abc", {'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c'});
}

void screen_seeds(const fs::path& data) {
    const std::string marker = "#KEST-FILE#";
    Bytes input = {160, 128};
    const char* names[] = {"mpalette.dat", "mpointer.dat", "mpointer.tab", "mtit.dat"};
    for (int i = 0; i < 4; ++i) {
        const Bytes part = read_file(data / names[i]);
        input.insert(input.end(), part.begin(), part.end());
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
    for (const auto& [first, second] : paths)
        seed_text("dos_path", "path" + std::to_string(++n), std::string(first) + '\0' + second);
}

// The directory of the configuration file and the home, then the text.
void dosbox_seed(const std::string& name, const std::string& text) {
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
    const char* dirs[] = {"C:\\KEST", "D:\\GAMES\\KEST", "~/KEST"};
    int n = 0;
    for (const char* d : dirs) {
        const std::string dir = d;
        seed_text("restore_script", "installer" + std::to_string(++n),
                  "COPY " + dir + "\\BACK_KES\\*.DAT " + dir + "\\DATA\r\n\r\n" + "COPY " + dir +
                      "\\BACK_KES\\SOUND-D.TAB  " + dir + "\\DATA\\SOUND-D.TAB\r\n" + "COPY " + dir +
                      "\\BACK_KES\\MAIN.EXE  " + dir + "\\MAIN.EXE\r\n");
    }
    seed_text("restore_script", "cut-short",
              "C:\\KEST\\BACK_KES\\*.DAT C:\\KEST\\DATA\r\n\r\n"
              "COPY C:\\KEST\\BACK_KES\\MAIN.EXE  \r\n");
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
    seed_text("install_record", "cut", "kest-install record 1\ndir /home/me/dos/KEST\nadded DATA\\MI");
    seed_text("install_record", "other", "kest-install record 2\ndir relative\nremoved X\n");
    const std::string sum(64, 'c');
    seed_text("install_record", "sums",
              "kest-install record 2\ndir /home/me/dos/KEST\nadded DATA\\MISS39.DAT\nexisted MAIN.EXE\n"
              "installed 2048 " +
                  sum + " DATA\\MISS39.DAT\ninstalled 5 " + sum + " MAIN.EXE\nsaved 4 " + sum + " MAIN.EXE\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR SCRATCH_DIR\n", argv[0]);
        return 2;
    }
    corpus = argv[1];
    const fs::path world = argv[2];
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
    return 0;
}
