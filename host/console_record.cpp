// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/console_record.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

// Keeps a copy of what is written to stdout and stderr while still passing it on to their
// descriptors. start_up_record_begin swaps both global stream pointers for streams that write
// through tee_write, and start_up_record_end swaps them back. Both append to the same string, so
// the record holds the two outputs in the order of their writes.
constexpr size_t RECORD_MAX = 65536;

struct Tee {
    int fd;
    std::FILE* plain;
    std::FILE* copying = nullptr;
};

Tee out_tee = {STDOUT_FILENO, nullptr};
Tee err_tee = {STDERR_FILENO, nullptr};
std::string record;
bool kept = false;

ssize_t tee_write(void* cookie, const char* bytes, size_t size) {
    const Tee* tee = static_cast<const Tee*>(cookie);
    // Only the copy is limited: with 65530 bytes kept, a write of 10 adds 6 to the record, and the
    // descriptor still gets all 10.
    if (record.size() < RECORD_MAX) record.append(bytes, std::min(size, RECORD_MAX - record.size()));
    size_t done = 0;
    while (done < size) {
        const ssize_t wrote = write(tee->fd, bytes + done, size - done);
        // A signal interrupted the write before any byte went out, so the same bytes are tried
        // again.
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
        done += static_cast<size_t>(wrote);
    }
    return static_cast<ssize_t>(size);
}

// The stream is replaced by one that copies: unbuffered, so that every byte
// reaches the descriptor when it did before.
void begin_tee(Tee* tee, std::FILE** stream) {
    const cookie_io_functions_t io = {nullptr, tee_write, nullptr, nullptr};
    std::FILE* copying = fopencookie(tee, "w", io);
    if (copying == nullptr) return;
    std::setvbuf(copying, nullptr, _IONBF, 0);  // NOLINT(cert-err33-c): buffered, it is flushed at the end
    // Text still buffered in the plain stream must go out first, or the copied bytes would
    // overtake it.
    std::fflush(*stream);
    tee->plain = *stream;
    tee->copying = copying;
    *stream = copying;
}

void end_tee(Tee* tee, std::FILE** stream) {
    // The stream was never replaced if fopencookie failed, so there is nothing to put back.
    if (tee->copying == nullptr) return;
    std::fflush(tee->copying);
    *stream = tee->plain;
    std::fclose(tee->copying);  // NOLINT(cert-err33-c): flushed above, nothing is left in it
    tee->copying = nullptr;
}

}  // namespace

void start_up_record_begin() {
    // A second start while recording would save the copying stream as the plain one, and the real
    // stream would be lost.
    if (kept || isatty(STDERR_FILENO)) return;
    record.clear();
    kept = true;
    begin_tee(&out_tee, &stdout);
    begin_tee(&err_tee, &stderr);
}

bool start_up_record_kept() { return kept; }

const std::string& start_up_record_text() { return record; }

void start_up_record_end() {
    if (!kept) return;
    end_tee(&out_tee, &stdout);
    end_tee(&err_tee, &stderr);
    kept = false;
    record.clear();
}
