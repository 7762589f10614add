// SPDX-License-Identifier: GPL-2.0-or-later
// The mount lines of a DOSBox configuration on any text: the configuration
// file's directory and the home directory up to the input's first and second
// NUL byte, then the text. The same text with CR LF line ends must give the
// same mounts, and a refused text must add nothing.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/host_interfaces.h"

namespace {

const DosboxMount KEPT{7, 'Z', false, "/kept"};

bool same_mount(const DosboxMount& a, const DosboxMount& b) {
    return a.line == b.line && a.letter == b.letter && a.unmount == b.unmount && a.path == b.path;
}

// The mounts after KEPT, or aborts on a broken promise of the parser.
std::vector<DosboxMount> parse_checked(const std::string& text, const std::string& conf_dir,
                                       const std::string& home, bool* accepted) {
    std::vector<DosboxMount> mounts = {KEPT};
    std::string fault;
    *accepted = dosbox_mounts_parse(text, conf_dir, home, &mounts, &fault);
    if (mounts.empty() || !same_mount(mounts.front(), KEPT)) std::abort();
    if (!*accepted) {
        if (fault.empty() || mounts.size() != 1) std::abort();
        return {};
    }
    uint32_t lines = 1;
    for (char c : text) lines += c == '\n';
    uint32_t last_line = 0;
    for (size_t i = 1; i < mounts.size(); ++i) {
        const DosboxMount& m = mounts[i];
        if (m.letter < 'A' || m.letter > 'Z') std::abort();
        if (m.line <= last_line || m.line > lines) std::abort();  // one mount per line, in order
        last_line = m.line;
        if (m.unmount != m.path.empty()) std::abort();
        // A line end in a path comes only from the home or the file's directory.
        const bool given_line_end = (home + conf_dir).find('\n') != std::string::npos;
        if (m.path.find('\n') != std::string::npos && !given_line_end) std::abort();
    }
    return {mounts.begin() + 1, mounts.end()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    const std::string conf_dir = in.take_until('\0');
    const std::string home = in.take_until('\0');
    const std::string text(reinterpret_cast<const char*>(in.data), in.size);

    bool accepted = false;
    const std::vector<DosboxMount> mounts = parse_checked(text, conf_dir, home, &accepted);

    // CR LF in place of LF: one byte more per line, so only below the line limit.
    std::string dos_text;
    size_t longest = 0, line = 0;
    for (char c : text) {
        line = c == '\n' ? 0 : line + 1;
        longest = std::max(longest, line);
        if (c == '\n') dos_text += '\r';
        dos_text += c;
    }
    if (longest >= DOSBOX_LINE_MAX_BYTES || dos_text.size() > DOSBOX_CONF_MAX_BYTES) return 0;
    bool dos_accepted = false;
    const std::vector<DosboxMount> dos_mounts = parse_checked(dos_text, conf_dir, home, &dos_accepted);
    if (dos_accepted != accepted || dos_mounts.size() != mounts.size()) std::abort();
    for (size_t i = 0; i < mounts.size(); ++i)
        if (!same_mount(mounts[i], dos_mounts[i])) std::abort();
    return 0;
}
