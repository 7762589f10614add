// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/files/faults.h"

#include <fnmatch.h>
#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "host/files/paths.h"
#include "host/files/program_name.h"
#include "host/files/setting_text.h"
#include "host/files/formatted.h"
#include "host/files/translation.h"

namespace {

// Holds rules parsed from text and answers, for each file operation, whether it must fail or how
// much space is left. load_fault_plan splits the text at commas and parse_rule fills one FaultRule
// per part; planned_failure, take_planned_space and planned_free_space then walk the same vector
// from the front, so the order of rules decides which one applies. Match counts and budgets live
// in the rules themselves and change as operations are checked; loading a plan starts them afresh.
// A separate one-time pause is checked before the failure rules.
struct FaultRule {
    bool space;  // a space rule: `budget` bytes free for the files it covers
    FaultOp op;
    std::string glob;
    int error;
    uint32_t nth;    // 0: every match
    bool and_later;  // "N+": the Nth and every later match
    uint32_t matches;
    uint64_t budget;
};

std::vector<FaultRule> plan;

struct TestPause {
    bool armed = false;
    FaultOp op = FAULT_STAT;
    std::string glob;
};
TestPause test_pause;

struct Named {
    std::string_view name;
    int value;
};

constexpr Named OP_NAMES[] = {
    {"stat", FAULT_STAT},     {"open", FAULT_OPEN},     {"create", FAULT_CREATE}, {"read", FAULT_READ},
    {"write", FAULT_WRITE},   {"seek", FAULT_SEEK},     {"close", FAULT_CLOSE},   {"mkdir", FAULT_MKDIR},
    {"chdir", FAULT_CHDIR},   {"statfs", FAULT_STATFS}, {"rename", FAULT_RENAME}, {"flush", FAULT_FLUSH},
    {"remove", FAULT_REMOVE},
};

constexpr Named ERRNO_NAMES[] = {
    {"EIO", EIO},       {"ENOSPC", ENOSPC}, {"EROFS", EROFS},   {"ENOMEDIUM", ENOMEDIUM},
    {"ENODEV", ENODEV}, {"ENXIO", ENXIO},   {"EACCES", EACCES}, {"ENOENT", ENOENT},
};

// Compares exactly, case included, so "READ" and "eio" are unknown. -1 can mean a miss because no
// value in either table is negative.
template <size_t N>
int lookup(const Named (&table)[N], std::string_view name) {
    for (const Named& entry : table) {
        if (entry.name == name) return entry.value;
    }
    return -1;
}

// `longest` keeps the later conversion in range: 9 digits fit uint32_t and 18 fit uint64_t. Signs
// and blanks, which strtoull would accept, are refused here.
bool all_digits(std::string_view text, size_t longest) {
    if (text.empty() || text.size() > longest) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// The copy ends the digits with a NUL; the view itself may run on into the rest of the plan.
uint64_t number(std::string_view digits) { return std::strtoull(std::string(digits).c_str(), nullptr, 10); }

// Strips a single '+', so "2++" leaves "2+" and is refused. "0" is refused too, since an `nth` of
// 0 already stands for every match.
bool parse_count(std::string_view text, FaultRule* rule) {
    rule->and_later = !text.empty() && text.back() == '+';
    if (rule->and_later) text.remove_suffix(1);
    if (!all_digits(text, 9)) return false;
    rule->nth = static_cast<uint32_t>(number(text));
    return rule->nth > 0;
}

// The text between the first ':' and the one at `end`: the glob, which may
// hold ':' itself.
bool take_glob(std::string_view text, size_t end, FaultRule* rule) {
    size_t first = text.find(':');
    if (end == std::string_view::npos || end <= first) return false;
    rule->glob = std::string(text.substr(first + 1, end - first - 1));
    return !rule->glob.empty();
}

// OP:GLOB:ERRNO[:N] or space:GLOB:BYTES.
bool parse_rule(std::string_view text, FaultRule* rule) {
    *rule = FaultRule{};
    size_t first = text.find(':');
    size_t last = text.rfind(':');
    if (first == std::string_view::npos || first == last) return false;
    std::string_view op = text.substr(0, first);
    std::string_view tail = text.substr(last + 1);
    if (op == "space") {
        rule->space = true;
        if (!all_digits(tail, 18)) return false;
        rule->budget = number(tail);
        return take_glob(text, last, rule);
    }
    int op_value = lookup(OP_NAMES, op);
    if (op_value < 0) return false;
    rule->op = static_cast<FaultOp>(op_value);
    rule->error = lookup(ERRNO_NAMES, tail);
    if (rule->error >= 0) return take_glob(text, last, rule);
    size_t before = text.rfind(':', last - 1);
    if (before == std::string_view::npos || before <= first) return false;
    rule->error = lookup(ERRNO_NAMES, text.substr(before + 1, last - before - 1));
    return rule->error >= 0 && parse_count(tail, rule) && take_glob(text, before, rule);
}

// Without FNM_PATHNAME a '*' also matches '/', so "*MAP01*" can match a whole host path.
bool matches(const FaultRule& rule, const std::string& path) {
    return fnmatch(rule.glob.c_str(), path.c_str(), FNM_CASEFOLD) == 0;
}

// A rule covers a directory when its pattern matches the directory or a name
// in it; the pattern's own last component stands for such a name, as a
// pattern like "*.DAT" matches its own text.
bool covers_directory(const FaultRule& rule, const std::string& directory) {
    size_t slash = rule.glob.rfind('/');
    std::string name = slash == std::string::npos ? rule.glob : rule.glob.substr(slash + 1);
    return matches(rule, directory) || matches(rule, directory + "/") || matches(rule, directory + "/" + name);
}

// Counts before it compares, so the first match is number 1. With `nth` 2 three matches give no,
// yes, no; with "2+" no, yes, yes.
bool fires(FaultRule& rule) {
    ++rule.matches;
    if (rule.nth == 0) return true;
    return rule.and_later ? rule.matches >= rule.nth : rule.matches == rule.nth;
}

}  // namespace

bool load_fault_plan(const char* text, std::string* refused) {
    plan.clear();
    std::string_view rest = text == nullptr ? std::string_view() : std::string_view(text);
    if (rest.empty()) return true;
    for (;;) {
        // Commas are split off before a rule is parsed, so a glob cannot hold one. A trailing
        // comma leaves an empty last part, which parse_rule refuses, and then the whole plan is
        // dropped.
        size_t comma = rest.find(',');
        std::string_view part = rest.substr(0, comma);
        FaultRule rule;
        if (!parse_rule(part, &rule)) {
            plan.clear();
            *refused = setting_refusal("KEST_FAULTS", text,
                                       formatted(tr("malformed rule \"%s\""), printable(part).c_str()));
            return false;
        }
        plan.push_back(rule);
        if (comma == std::string_view::npos) return true;
        rest.remove_prefix(comma + 1);
    }
}

bool load_test_pause(const char* text) {
    test_pause = {};
    const std::string_view setting = text == nullptr ? std::string_view() : std::string_view(text);
    if (setting.empty()) return true;
    // Splits at the first ':', so the glob may hold more of them.
    const size_t colon = setting.find(':');
    if (colon == std::string_view::npos || colon + 1 == setting.size()) return false;
    const int op = lookup(OP_NAMES, setting.substr(0, colon));
    if (op < 0) return false;
    test_pause = {true, static_cast<FaultOp>(op), std::string(setting.substr(colon + 1))};
    return true;
}

int planned_failure(FaultOp op, const std::string& path) {
    if (test_pause.armed && test_pause.op == op &&
        fnmatch(test_pause.glob.c_str(), path.c_str(), FNM_CASEFOLD) == 0) {
        // Disarmed before the stop, so the pause happens once.
        test_pause.armed = false;
        (void)raise(SIGSTOP);  // the test that set the pause lets it go on
        // Directories may have changed while the process was stopped, so listings kept from before
        // cannot be relied on.
        forget_listings();
    }
    for (FaultRule& rule : plan) {
        if (rule.space || rule.op != op || !matches(rule, path)) continue;
        // The first matching rule ends the search even when it lets the call pass; later rules
        // neither fire nor count it.
        return fires(rule) ? rule.error : 0;
    }
    return 0;
}

// Space rules take up an index too, but their count stays 0, as planned_failure skips them.
uint32_t fault_rule_matches(uint32_t index) { return index < plan.size() ? plan[index].matches : 0; }

bool take_planned_space(const std::string& path, uint64_t count, uint64_t* granted) {
    for (FaultRule& rule : plan) {
        if (!rule.space || !matches(rule, path)) continue;
        *granted = count < rule.budget ? count : rule.budget;
        // With a budget of 10000, writes of 32000 and then 100 are granted 10000 and 0. A spent
        // rule still covers the file and returns true.
        rule.budget -= *granted;
        return true;
    }
    return false;
}

bool planned_free_space(const std::string& directory, uint64_t* free_bytes) {
    const FaultRule* first = nullptr;
    for (const FaultRule& rule : plan) {
        if (!rule.space) continue;
        if (first == nullptr) first = &rule;
        if (covers_directory(rule, directory)) {
            *free_bytes = rule.budget;
            return true;
        }
    }
    if (first == nullptr) return false;
    *free_bytes = first->budget;
    return true;
}
