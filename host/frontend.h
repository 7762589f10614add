// SPDX-License-Identifier: GPL-2.0-or-later
// A frontend: what stands in for the DOS machine's screen and user (a window,
// or a script for headless runs). Each frontend is one constant table of these
// operations in a folder of its own; start-up picks one, and the shared host
// calls through it without asking which it is.
#pragma once
#include <cstdint>
#include <span>
#include <string>

enum FrontendStart : uint8_t {
    FRONTEND_STARTED,
    FRONTEND_REFUSED,      // a setting of its own is refused: the program stops
    FRONTEND_UNAVAILABLE,  // it cannot run here (no display): chosen by default, another takes over
};

struct Frontend {
    const char* name;  // its KEST_HOST value
    // Reads its settings and opens what it needs; the line for stderr in
    // *refusal unless it answers FRONTEND_STARTED.
    FrontendStart (*start)(std::string* refusal);
    void (*stop)();
    // Back to its state before start (tests run many installers in one process).
    void (*reset)();
    // Around every step of the state machine; the step ran in state_before
    // and InstallState is where it left.
    void (*step_begun)();
    void (*step_ended)(uint8_t state_before);
    // At the end of every presented frame.
    void (*frame_presented)();
    // Before the keyboard buffer is tested: the moment to bring in keys.
    void (*before_key_test)();
    // Waits for a keystroke and takes it, (scan << 8) | character; -1 when
    // the program is asked to end.
    int32_t (*wait_key)();
    // The installer put the mouse at (x, y), in layout units.
    void (*pointer_moved)(int16_t x, int16_t y);
    // The installer switched the video mode (the indexed mode, or text).
    void (*video_mode_changed)(uint16_t mode);
    // The process's exit status, given the installer's own (0, or 255 for
    // its missing data files).
    int (*exit_status)(int installer_status);
    // Puts text in front of a person who started the program from a desktop
    // menu and sees no terminal: what ended it before its screens, or what
    // they must know before the screens open. Nothing where no one is there.
    void (*alert)(const char* text);
    // Asks that person to pick one of the buttons (the first answers Enter,
    // the last Escape and the box's close): the index picked, or -1 where
    // no box can be shown.
    int (*choose)(const char* text, std::span<const std::string> buttons);
};

// The choose of a frontend that has no one to ask.
inline int nobody_chooses(const char*, std::span<const std::string>) { return -1; }

// The frontend in use: headless until start-up chooses, and again after stop.
extern const Frontend* frontend;

// The exit_status of a frontend whose runs keep the installer's statuses.
inline int installer_exit_status(int installer_status) { return installer_status; }
