// SPDX-License-Identifier: GPL-2.0-or-later
// The file layer on a data disk that is an image: the installer's calls find
// its files as in a directory (relative paths from its folder, any case), the
// fault plan applies to them by the same paths, every write is refused as on
// a write-protected medium, and leaving for a host directory leaves the image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/file_services.h"
#include "host/disk_image/mounted_image.h"
#include "host/disk_image/test_images.h"
#include "host/files/directories.h"
#include "host/files/fixture.h"

namespace {

using namespace test_images;

class ImageFiles : public FilesFixture {
protected:
    std::string image;

    void SetUp() override {
        FilesFixture::SetUp();
        put("tree/KEST/DATA/MTIT.TAB", "table");
        put("tree/KEST/datadisk/GAME39.DAT", std::string(5000, 'g'));
        image = root + "/disk.img";
        ASSERT_TRUE(make_fat(image, 1440, "", {root + "/tree/KEST"}));
        std::string why;
        ASSERT_TRUE(mount_disk_image(image, &why)) << why;
    }
    void TearDown() override {
        unmount_disk_image();
        FilesFixture::TearDown();
    }
};

TEST_F(ImageFiles, TheInstallersCallsFindTheFilesAsInADirectory) {
    // The data disk lies one folder down: relative paths start there.
    EXPECT_EQ(*image_current_directory(), image + "/KEST");
    EXPECT_EQ(read_through_layer("datadisk\\game39.dat"), std::string(5000, 'g'));
    EXPECT_EQ(read_through_layer("Data/Mtit.Tab"), "table");
    EXPECT_EQ(read_through_layer((image + "/kest/DATA/MTIT.TAB").c_str()), "table");
    EXPECT_EQ(file_exists("DATADISK"), 0);
    EXPECT_EQ(file_exists("datadisk/NONE.DAT"), -1);
    EXPECT_EQ(open_file("DATADISK", OPEN_EXISTING), -1) << "a directory is no file";
    const FileHandle handle = open_file("DATADISK/GAME39.DAT", OPEN_EXISTING);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(file_length(handle), 5000);
    char two[2];
    EXPECT_EQ(read_file(handle, two, 2), 2);
    EXPECT_EQ(close_file(handle), 0);
    EXPECT_EQ(read_file(handle, two, 2), -1) << "closed";

    // The tools' view: kinds and listings by the image's names.
    std::string located;
    ASSERT_TRUE(host_locate("datadisk/game39.dat", &located));
    EXPECT_EQ(located, image + "/KEST/datadisk/GAME39.DAT") << "the names as the image spells them";
    EXPECT_EQ(host_kind(located), HOST_FILE);
    EXPECT_EQ(host_kind(image + "/KEST"), HOST_DIRECTORY);
    EXPECT_EQ(host_kind(image + "/NONE"), HOST_MISSING);
    std::vector<std::string> names;
    ASSERT_TRUE(host_list_directory(image + "/KEST", &names));
    EXPECT_EQ(names, (std::vector<std::string>{"DATA", "datadisk"}));
}

TEST_F(ImageFiles, WritesAreRefusedAsOnAWriteProtectedMedium) {
    install_recording_handler();
    EXPECT_EQ(open_file("DATADISK/NEW.DAT", OPEN_CREATE), -1);
    EXPECT_EQ(make_directory("DATADISK/NEW"), -1);
    EXPECT_EQ(rename_file("DATA/MTIT.TAB", "DATA/X.TAB"), -1);
    ASSERT_EQ(critical_calls.size(), 3u);
    for (const CriticalCall& call : critical_calls) EXPECT_EQ(call.error_code, CRITICAL_WRITE_PROTECTED);
    EXPECT_EQ(delete_file("DATA/MTIT.TAB"), -1);
    EXPECT_EQ(read_through_layer("DATA/MTIT.TAB"), "table");
}

TEST_F(ImageFiles, TheFaultPlanMeetsTheImagesFilesByTheirPaths) {
    ASSERT_EQ(start_with_faults("read:*/DATADISK/GAME39.DAT:EIO,stat:*/MTIT.TAB:ENOENT"), 0);
    install_recording_handler();
    EXPECT_EQ(read_through_layer("datadisk/game39.dat"), "");
    ASSERT_EQ(critical_calls.size(), 1u);
    EXPECT_EQ(critical_calls[0].error_code, CRITICAL_READ_FAULT);
    EXPECT_EQ(file_exists("data/mtit.tab"), -1);
    ASSERT_EQ(start_with_faults("open:*/KEST/DATA/*:EACCES"), 0);
    EXPECT_EQ(read_through_layer("data/mtit.tab"), "<missing>");
    EXPECT_EQ(file_exists("data/mtit.tab"), 0);
}

TEST_F(ImageFiles, ChangingToAHostDirectoryLeavesTheImage) {
    put("dos/KEST/MAIN.EXE", "game");
    EXPECT_EQ(change_directory("DATADISK"), 0);
    EXPECT_EQ(*image_current_directory(), image + "/KEST/datadisk");
    EXPECT_EQ(read_through_layer("GAME39.DAT"), std::string(5000, 'g'));
    select_drive(3);
    EXPECT_EQ(change_directory("C:\\KEST"), 0);
    EXPECT_EQ(image_current_directory(), nullptr);
    EXPECT_EQ(read_through_layer("MAIN.EXE"), "game");
    EXPECT_EQ(file_exists("datadisk/game39.dat"), -1);
}

}  // namespace
