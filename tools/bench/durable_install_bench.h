// SPDX-License-Identifier: GPL-2.0-or-later
// The closing table of the installation beside its equally durable copy.
#pragma once
#include <map>
#include <string>

struct DurableMedians {
    double wall_seconds = 0;
    double cpu_seconds = 0;  // of the child program: user + system
};

// From the medians of the rows durable_install and durable_copy, by name.
void print_durable_ratios(const std::map<std::string, DurableMedians>& medians);
