// SPDX-License-Identifier: GPL-2.0-or-later
// Host failures reach the critical-error handler with DOS's codes, and the
// operation goes on as the handler answers.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "files/file_services.h"
#include "host/files/settings.h"
#include "host/files/fixture.h"

namespace {

using CriticalErrors = FilesFixture;

// Drives file operations through the DOS-level services while a fault plan makes chosen host calls
// fail, and checks what the critical-error handler is told and what the operation returns. Each
// test puts files in place, starts the layer with a plan, then installs the recording handler;
// that order matters because starting the layer removes a handler. critical_calls collects the
// reports, and the answers handed to the handler decide whether a call is repeated, given up or
// ends the program.
constexpr int NO_CALL = -1;

// One operation on C:\KEST\MAIN.EXE, on the drive C:, with its result.
int32_t run_operation(const std::string& op) {
    // The names accepted here are the ones used in the fault rules, so one string from the table
    // picks both the operation to run and the host call to fail.
    char buffer[16] = {};
    DiskFree figures;
    if (op == "stat") return file_exists("C:\\KEST\\MAIN.EXE");
    if (op == "open") return open_file("C:\\KEST\\MAIN.EXE", OPEN_EXISTING) > 0 ? 0 : -1;
    if (op == "create") return open_file("C:\\KEST\\MAIN.EXE", OPEN_CREATE) > 0 ? 0 : -1;
    if (op == "mkdir") return make_directory("C:\\KEST\\SAVE2");
    if (op == "chdir") return change_directory("C:\\KEST");
    if (op == "statfs") return disk_free_space(3, &figures);
    if (op == "rename") return rename_file("C:\\KEST\\MAIN.EXE", "C:\\KEST\\MAIN.BAK");
    if (op == "remove") return delete_file("C:\\KEST\\MAIN.EXE");
    // Read, write, seek, flush and close need an open handle first. Only "read" opens the existing
    // file; the others use OPEN_CREATE.
    FileHandle handle = open_file("C:\\KEST\\MAIN.EXE", op == "read" ? OPEN_EXISTING : OPEN_CREATE);
    // -100 is no result the table expects, so a failed preparation or an unknown name cannot pass
    // for the -1 of the fault under test.
    if (handle <= 0) return -100;
    int32_t result = -100;
    if (op == "read") result = read_file(handle, buffer, sizeof buffer);
    if (op == "write") result = write_file(handle, "12345678", 8);
    if (op == "seek") result = file_length(handle);
    if (op == "flush") result = flush_file(handle);
    // Close is itself the operation under test, so its result is returned and the common close
    // below is not reached.
    if (op == "close") return close_file(handle);
    close_file(handle);
    return result;
}

// One row: the operation, the errno name put in its fault rule, the code the handler should
// receive and the value the operation should return.
struct CodeCase {
    const char* op;
    const char* error;
    int code;  // NO_CALL: an ordinary failure
    int32_t result;
};

// The same errno can lead to different codes by operation: EIO is a read fault for "read", a write
// fault for "write", "create", "mkdir" and "flush", and a general failure for the rest. EROFS is
// reported for five operations but stays an ordinary failure for "open" and "remove". A full disk
// calls no handler either, and "write" then returns 0 instead of -1.
constexpr CodeCase CODE_CASES[] = {
    {"create", "EROFS", CRITICAL_WRITE_PROTECTED, -1},
    {"write", "EROFS", CRITICAL_WRITE_PROTECTED, -1},
    {"mkdir", "EROFS", CRITICAL_WRITE_PROTECTED, -1},
    {"rename", "EROFS", CRITICAL_WRITE_PROTECTED, -1},
    {"flush", "EROFS", CRITICAL_WRITE_PROTECTED, -1},
    {"open", "EROFS", NO_CALL, -1},
    {"remove", "EROFS", NO_CALL, -1},
    {"stat", "ENOMEDIUM", CRITICAL_DRIVE_NOT_READY, -1},
    {"open", "ENODEV", CRITICAL_DRIVE_NOT_READY, -1},
    {"read", "ENXIO", CRITICAL_DRIVE_NOT_READY, -1},
    {"write", "ENOMEDIUM", CRITICAL_DRIVE_NOT_READY, -1},
    {"read", "EIO", CRITICAL_READ_FAULT, -1},
    {"write", "EIO", CRITICAL_WRITE_FAULT, -1},
    {"create", "EIO", CRITICAL_WRITE_FAULT, -1},
    {"mkdir", "EIO", CRITICAL_WRITE_FAULT, -1},
    {"flush", "EIO", CRITICAL_WRITE_FAULT, -1},
    {"stat", "EIO", CRITICAL_GENERAL_FAILURE, -1},
    {"open", "EIO", CRITICAL_GENERAL_FAILURE, -1},
    {"seek", "EIO", CRITICAL_GENERAL_FAILURE, -1},
    {"close", "EIO", CRITICAL_GENERAL_FAILURE, -1},
    {"chdir", "EIO", CRITICAL_GENERAL_FAILURE, -1},
    {"statfs", "EIO", CRITICAL_GENERAL_FAILURE, -1},
    {"remove", "EIO", CRITICAL_GENERAL_FAILURE, -1},
    {"write", "ENOSPC", NO_CALL, 0},
    {"open", "EACCES", NO_CALL, -1},
    {"stat", "ENOENT", NO_CALL, -1},
    {"statfs", "ENOSPC", NO_CALL, -1},
};

TEST_F(CriticalErrors, HostErrorsBecomeDosCodesOnTheDriveOfThePath) {
    for (const CodeCase& c : CODE_CASES) {
        // Put back for every row, so that no row depends on what the one before did to the file.
        put("dos/KEST/MAIN.EXE", "main");
        std::string glob = c.op == std::string("statfs") ? "*/dos" : "*/KEST*";
        ASSERT_EQ(start_with_faults(std::string(c.op) + ":" + glob + ":" + c.error), 0);
        install_recording_handler();
        EXPECT_EQ(run_operation(c.op), c.result) << c.op << " " << c.error;
        if (c.code == NO_CALL) {
            EXPECT_TRUE(critical_calls.empty()) << c.op << " " << c.error;
            continue;
        }
        ASSERT_EQ(critical_calls.size(), 1u) << c.op << " " << c.error;
        EXPECT_EQ(critical_calls[0].error_code, c.code) << c.op << " " << c.error;
        // The low byte counts drives from A as 0, so C is 2, whereas disk_free_space above takes 3
        // for the same drive.
        EXPECT_EQ(critical_calls[0].device_word & 0xFF, 2) << c.op << " " << c.error;
    }
}

// D lies inside C's tree, so a file there can be reached through both. A host path goes to the
// deeper drive, D (3), but "C:\KEST\DATA\MAIN.EXE" stays with the letter it names (2). A path
// below E's directory counts as E's even where nothing exists, and one outside all the drives
// falls to C.
TEST_F(CriticalErrors, TheDriveIsTheOneHoldingThePathElseC) {
    put("dos/KEST/DATA/MAIN.EXE", "main");
    put("outside/X.DAT", "x");
    put("e/X.DAT", "x");
    map_drive('D', "dos/KEST/DATA");
    map_drive('E', "e");
    ASSERT_EQ(start_with_faults("stat:*:EIO"), 0);
    const struct {
        std::string path;
        uint16_t drive;
    } cases[] = {
        {root + "/dos/KEST/DATA/MAIN.EXE", 3},
        {root + "/dos/KEST/MAIN.EXE", 2},
        {"C:\\KEST\\DATA\\MAIN.EXE", 2},
        {"D:\\MAIN.EXE", 3},
        {"E:\\X.DAT", 4},
        {root + "/e/missing/deeper", 4},
        {root + "/outside/X.DAT", 2},
        {"../outside/X.DAT", 2},
    };
    for (const auto& c : cases) {
        // Installed anew for each case, as the check below expects a record holding just this
        // case's call.
        install_recording_handler();
        EXPECT_EQ(file_exists(c.path.c_str()), -1) << c.path;
        ASSERT_EQ(critical_calls.size(), 1u) << c.path;
        EXPECT_EQ(critical_calls[0].device_word, c.drive) << c.path;
    }
}

TEST_F(CriticalErrors, NothingIsReportedBeforeAHandlerIsInstalled) {
    put("dos/KEST/MAIN.EXE", "main");
    ASSERT_EQ(start_with_faults("stat:*:EIO"), 0);
    install_recording_handler();
    ASSERT_EQ(start_with_faults("stat:*:EIO"), 0);  // starting again uninstalls it
    // The fault still fails the operation with -1; only the report is absent.
    EXPECT_EQ(file_exists("C:\\KEST\\MAIN.EXE"), -1);
    EXPECT_TRUE(critical_calls.empty());
}

TEST_F(CriticalErrors, RetryRepeatsTheHostCall) {
    put("dos/KEST/MAIN.EXE", "main");
    // The closing 1 makes a rule fail the first matching call only, so each retry goes through.
    // Three rules with one retry each give the three handler calls counted below.
    ASSERT_EQ(start_with_faults("read:*:EIO:1,stat:*:ENOMEDIUM:1,mkdir:*:EIO:1"), 0);
    install_recording_handler({CRITICAL_RETRY, CRITICAL_RETRY, CRITICAL_RETRY});
    EXPECT_EQ(read_through_layer("C:\\KEST\\MAIN.EXE"), "main");
    EXPECT_EQ(file_exists("C:\\KEST\\MAIN.EXE"), 0);
    EXPECT_EQ(make_directory("C:\\KEST\\SAVE2"), 0);
    EXPECT_EQ(critical_calls.size(), 3u);
    // The directory on the host shows that the retry ran the real call and did not just change the
    // result.
    EXPECT_TRUE(exists("dos/KEST/SAVE2"));
}

TEST_F(CriticalErrors, RetryAsksAgainWhileTheFailureLasts) {
    put("dos/KEST/MAIN.EXE", "main");
    ASSERT_EQ(start_with_faults("stat:*:EIO"), 0);
    // The rule has no number and so fails every time: the first failure and two retries make three
    // calls, and the third answer ends it.
    install_recording_handler({CRITICAL_RETRY, CRITICAL_RETRY, CRITICAL_IGNORE});
    EXPECT_EQ(file_exists("C:\\KEST\\MAIN.EXE"), -1);
    EXPECT_EQ(critical_calls.size(), 3u);
}

TEST_F(CriticalErrors, IgnoreAndFailEndWithTheFailureResult) {
    put("dos/KEST/MAIN.EXE", "main");
    for (CriticalErrorAnswer answer : {CRITICAL_IGNORE, CRITICAL_FAIL}) {
        // The rules are started again for each answer, so both answers face the same three
        // failures.
        ASSERT_EQ(start_with_faults("write:*:EIO,read:*:EIO,open:*MISSING*:ENXIO"), 0);
        install_recording_handler({answer, answer, answer});
        EXPECT_EQ(run_operation("write"), -1);
        EXPECT_EQ(run_operation("read"), -1);
        EXPECT_EQ(open_file("C:\\KEST\\MISSING", OPEN_EXISTING), -1);
        EXPECT_EQ(critical_calls.size(), 3u);
    }
}

TEST_F(CriticalErrors, SpaceAndFailureRulesShareAWrite) {
    put("dos/KEST/MAIN.EXE", "");
    // The budget allows 5 of the first 8 bytes, and the number 2 lets the EIO rule strike at the
    // second write, not the first.
    ASSERT_EQ(start_with_faults("space:*MAIN.EXE:5,write:*MAIN.EXE:EIO:2"), 0);
    install_recording_handler();
    FileHandle handle = open_file("C:\\KEST\\MAIN.EXE", OPEN_CREATE);
    ASSERT_GT(handle, 0);
    // The first call writes what the budget allows; the retry after a
    // short count is left to the caller, and its next call hits the fault.
    EXPECT_EQ(write_file(handle, "12345678", 8), 5);
    EXPECT_EQ(write_file(handle, "678", 3), -1);
    // Only the EIO is reported; the short write before it counts as a result, not as an error.
    EXPECT_EQ(critical_calls.size(), 1u);
    close_file(handle);
}

using CriticalErrorsDeathTest = FilesFixture;

TEST_F(CriticalErrorsDeathTest, AbortEndsTheProgram) {
    // In this style the child process runs the test again from its start, so the file, the plan
    // and the handler are set up there as well.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    put("dos/KEST/MAIN.EXE", "main");
    ASSERT_EQ(start_with_faults("stat:*:EIO"), 0);
    install_recording_handler({CRITICAL_ABORT});
    EXPECT_EXIT(file_exists("C:\\KEST\\MAIN.EXE"), ::testing::ExitedWithCode(255), "");
}

}  // namespace
