// SPDX-License-Identifier: GPL-2.0-or-later
// The closing table of the installation rows of the benchmark.
#pragma once
#include <map>
#include <string>

// From the median real time of each row, by its name.
void print_install_ratios(const std::map<std::string, double>& median_seconds);
