#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Where the programs sync, seen by strace: a batch installation of a fresh
# demo world, a second one, kest-restore and kest-restore --remove-added,
# each traced. For each run it counts the fsyncs of files and of each
# directory, and checks the order the syncs must keep: a name made, created
# or renamed in a directory is synced there before the run changes anything
# else (another file's data or a name elsewhere; the new file's own data and
# more names in the same directory may come first), and no directory still
# holds unsynced removals when the record of added files is removed. Each
# break of that order is printed; the exit status is 1 if there was one.
#   scripts/strace_syncs.sh BUILD_DIR
set -eu
build=$(cd "${1:-build}" && pwd)
command -v strace >/dev/null || { echo "strace is not installed (make deps installs it)"; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/kest-mkdemo" "$work" >/dev/null
export KEST_DRIVE_C="$work/c" XDG_STATE_HOME="$work/state" KEST_HOST=batch
unset KEST_FAULTS KEST_SCRIPT KEST_DISK 2>/dev/null || true
calls=openat,openat2,write,pwrite64,ftruncate,fsync,fdatasync,rename,renameat,renameat2,mkdir,mkdirat,unlink,unlinkat,rmdir

traced() {  # traced NAME COMMAND...
    name=$1
    shift
    (cd "$work/disk" && strace -f -y -qq -o "$work/$name.trace" -e trace=$calls "$@" >"$work/$name.out" 2>&1) ||
        { echo "$name: the run failed:"; cat "$work/$name.out"; exit 1; }
}
traced install "$build/kest-install"
traced again "$build/kest-install"
traced restore "$build/kest-restore"
traced remove "$build/kest-restore" --remove-added

status=0
for name in install again restore remove; do
    awk -v world="$work" -v run="$name" '
    # The path in the first "<...>" after `from`, or "".
    function annotated(text, from,    at, end) {
        at = index(substr(text, from), "<")
        if (at == 0) return ""
        text = substr(text, from + at)
        end = index(text, ">")
        return end == 0 ? "" : substr(text, 1, end - 1)
    }
    # What the call returned; strace pads short calls before the "=".
    function result(line) {
        return match(line, /\) += /) ? substr(line, RSTART + RLENGTH) : ""
    }
    function result_path(line,    r) {
        r = result(line)
        return r ~ /^[0-9]+</ ? annotated(r, 1) : ""
    }
    function ok(line) { return result(line) ~ /^0/ || result(line) ~ /^[0-9]+</ }
    # The quoted names of a call, in order, into q[1..n].
    function quoted(line,    n, rest, at, end) {
        n = 0
        rest = line
        while ((at = index(rest, "\"")) > 0) {
            rest = substr(rest, at + 1)
            end = index(rest, "\"")
            q[++n] = substr(rest, 1, end - 1)
            rest = substr(rest, end + 1)
        }
        return n
    }
    function directory_of(path) { sub(/\/[^\/]*$/, "", path); return path }
    function ours(path) {
        return index(path, world "/") == 1 && path !~ /\/kest-install\/install\.log/
    }
    function joined(dir, name) { return substr(name, 1, 1) == "/" ? name : dir "/" name }
    function breaks(what, path,    dir) {
        for (dir in pending) {
            if (dir == directory_of(path) && what == "name") continue
            if (what == "data" && path in created_here && created_here[path] == dir) continue
            printf "%s: the %s of %s while %s is not synced in %s\n", run, what == "name" ? "new name" : what, path,
                   pending[dir], dir
            violations++
            delete pending[dir]
        }
    }
    function named(path, change,    dir) {
        dir = directory_of(path)
        breaks("name", path)
        if (!(dir in pending)) pending[dir] = change
    }
    {
        line = $0
        sub(/^[0-9]+ +/, "", line)
        call = line
        sub(/\(.*/, "", call)
    }
    (call == "openat" || call == "openat2") && ok(line) {
        path = result_path(line)
        if (line ~ /O_DIRECTORY/) { is_dir[path] = 1; next }
        if (!ours(path) || line !~ /O_CREAT/) next
        if (line ~ /O_EXCL/ || path in missing) {
            breaks("creation", path)
            created_here[path] = directory_of(path)
            delete missing[path]
            creates++
            if (!(directory_of(path) in pending)) pending[directory_of(path)] = "the creation of " path
        } else if (line ~ /O_TRUNC/) {
            breaks("data", path)
        }
        next
    }
    (call == "openat" || call == "openat2") && result(line) ~ /ENOENT/ {
        n = quoted(line)
        if (n > 0) missing[joined(annotated(line, 1), q[1])] = 1
        next
    }
    (call == "write" || call == "pwrite64" || call == "ftruncate") && ok(line) {
        path = annotated(line, 1)
        if (ours(path)) breaks("data", path)
        next
    }
    (call == "fsync" || call == "fdatasync") && ok(line) {
        path = annotated(line, 1)
        if (!ours(path) && path != world) next
        if (path in is_dir) {
            dir_syncs++
            per_dir[path]++
            delete pending[path]
            delete removed[path]
        } else {
            file_syncs++
            delete created_here[path]
        }
        next
    }
    (call == "renameat" || call == "renameat2" || call == "rename") && ok(line) {
        n = quoted(line)
        if (call == "rename") { from = q[1]; to = q[2] }
        else { from = joined(annotated(line, 1), q[1]); to = joined(annotated(line, index(line, q[1]) + length(q[1])), q[2]) }
        if (!ours(to)) next
        named(to, "the rename of " from " to " to)
        renames++
        delete created_here[from]
        next
    }
    (call == "mkdir" || call == "mkdirat") && ok(line) {
        n = quoted(line)
        path = call == "mkdir" ? q[1] : joined(annotated(line, 1), q[1])
        if (!ours(path)) next
        named(path, "the making of " path)
        mkdirs++
        next
    }
    (call == "unlink" || call == "unlinkat" || call == "rmdir") && ok(line) {
        n = quoted(line)
        path = call == "unlinkat" ? joined(annotated(line, 1), q[1]) : q[1]
        if (!ours(path)) next
        removes++
        if (path ~ /\.record$/) {
            for (dir in removed) {
                if (dir in gone) continue
                printf "%s: the record removed while the removals in %s are not synced\n", run, dir
                violations++
            }
        }
        removed[directory_of(path)] = 1
        if (line ~ /AT_REMOVEDIR/ || call == "rmdir") gone[path] = 1
        next
    }
    END {
        for (dir in pending) { printf "%s: at the end, %s is not synced in %s\n", run, pending[dir], dir; violations++ }
        printf "%s: %d fsyncs of files, %d of directories; %d creates, %d renames, %d mkdirs, %d removals; %d out of order\n",
               run, file_syncs, dir_syncs, creates, renames, mkdirs, removes, violations
        for (dir in per_dir) {
            shown = dir
            sub("^" world "/?", "", shown)
            printf "    %4d  %s\n", per_dir[dir], shown == "" ? "(the world\047s directory)" : shown
        }
        exit violations > 0
    }' "$work/$name.trace" || status=1
done
exit "$status"
