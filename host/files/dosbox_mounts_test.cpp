// SPDX-License-Identifier: GPL-2.0-or-later
// The mount lines read out of the text of DOSBox configuration files.
#include "host/files/dosbox_mounts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "C /path" for a mount, "-C" for an unmount, each with its line number; an
// image mount is marked with "image".
std::vector<std::string> mounts_of(const std::string& text, const std::string& home = "/home/me") {
    std::vector<DosboxMount> mounts;
    std::string fault;
    EXPECT_TRUE(dosbox_mounts_parse(text, "/conf/dir", home, &mounts, &fault)) << fault;
    std::vector<std::string> out;
    out.reserve(mounts.size());
    for (const DosboxMount& m : mounts)
        out.push_back(std::to_string(m.line) + ":" +
                      (m.unmount ? "-" + std::string(1, m.letter) : std::string(1, m.letter) + " " + m.path) +
                      (m.image ? " image" : ""));
    return out;
}

using Lines = std::vector<std::string>;

TEST(DosboxMounts, MountLinesOfTheAutoexecSectionsAsDosboxReadsThem) {
    struct Case {
        const char* text;
        Lines expected;
    };
    const Case cases[] = {
        {"[autoexec]\nmount c /games/dos\n", {"2:C /games/dos"}},
        // Only [autoexec]: a mount line elsewhere is a setting's text, not a command.
        {"[sdl]\nmount c /nowhere\n[AutoExec]\nMOUNT D /cd\n[dos]\nmount e /x\n", {"4:D /cd"}},
        {"[ autoexec ]\r\n  mount  c:  /dos \r\n", {"2:C /dos"}},
        {"[autoexec]\n@mount c /quiet\n", {"2:C /quiet"}},
        {"[autoexec]\nmount c \"/my games/dos\"\nmount d /a\" b\"/c\n", {"2:C /my games/dos", "3:D /a b/c"}},
        {"[autoexec]\nmount c ~/dos\nmount d ~\nmount e ~other/x\n",
         {"2:C /home/me/dos", "3:D /home/me/", "4:E ~other/x"}},
        {"[autoexec]\nmount c dos -pr\nmount d -pr /abs\nmount e rel\n",
         {"2:C /conf/dir/dos", "3:D /abs", "4:E rel"}},
        // Options with values, before or after the operands, in any case.
        {"[autoexec]\nmount d /cd -t cdrom -label KEST -ro\nmount -t floppy a /fl\nmount c /c -freesize 1024 -LABEL x\n",
         {"2:D /cd", "3:A /fl", "4:C /c"}},
        {"[autoexec]\nmount -u c\nmount c -u\n", {"2:-C", "3:-C"}},
        // Not a drive of its own, not a directory, not a mount.
        {"[autoexec]\nmount c /base -t overlay\nmount\nmount c\nmount cd /x\n"
         "mount 1 /x\nmounting c /x\nmount c /x -t\n# mount c /commented\nrem mount c /r\n:: mount c /r\n",
         {}},
        {"mount c /before/any/section\n", {}},
        // Images: the first of a list to swap between, with imgmount's own options.
        {"[autoexec]\nimgmount a \"/disks/kest 1.img\" /disks/kest2.img -t floppy\nIMGMOUNT B -fs fat b.ima\n"
         "imgmount d /cd.iso -t iso -ide 2m\nimgmount -u a\nimgmount c hdd.img -size 512,63,16,142\n",
         {"2:A /disks/kest 1.img image", "3:B b.ima image", "4:D /cd.iso image", "5:-A image",
          "6:C hdd.img image"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(mounts_of(c.text), c.expected) << c.text;
}

TEST(DosboxMounts, AHomePathWithoutAHomeIsPassedBy) {
    EXPECT_EQ(mounts_of("[autoexec]\nmount c ~/dos\nmount d /cd\n", ""), Lines{"3:D /cd"});
}

TEST(DosboxMounts, ATextThatIsNoConfigurationIsRefusedWholeAndAddsNothing) {
    struct Case {
        std::string text;
        const char* fault;
    };
    const Case cases[] = {
        {"[autoexec]\nmount c /x\n" + std::string(1, '\0') + "\x01\x02", "binary content"},
        {"[autoexec]\nmount c /x\n" + std::string(DOSBOX_LINE_MAX_BYTES + 1, 'a') + "\n",
         "line 3 is longer than 16384 bytes"},
        {"[autoexec]\nmount d /y\nmount c \"/open quote\n", "line 3 leaves a quote open"},
        {std::string(DOSBOX_CONF_MAX_BYTES + 1, '\n'), "larger than 1 MiB"},
    };
    for (const Case& c : cases) {
        std::vector<DosboxMount> mounts = {DosboxMount{7, 'Z', false, "/kept"}};
        std::string fault;
        EXPECT_FALSE(dosbox_mounts_parse(c.text, "/conf", "/home/me", &mounts, &fault)) << c.fault;
        EXPECT_EQ(fault, c.fault);
        ASSERT_EQ(mounts.size(), 1u);
        EXPECT_EQ(mounts[0].path, "/kept");
    }
}

// A line as long as allowed, quotes in a line that is no mount: still a configuration.
TEST(DosboxMounts, TheLimitsThemselvesAreAccepted) {
    const std::string longest = "[autoexec]\nmount c /" + std::string(DOSBOX_LINE_MAX_BYTES - 9, 'a') + "\n";
    const Lines found = mounts_of(longest);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].size(), 4 + DOSBOX_LINE_MAX_BYTES - 8);
    EXPECT_EQ(mounts_of("[autoexec]\necho \"open\nmount c /x\n"), Lines{"3:C /x"});
}

}  // namespace
