// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/disk_figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

uint64_t product(const DiskFree& figures) {
    return uint64_t{figures.free_clusters} * figures.sectors_per_cluster * figures.bytes_per_sector;
}

struct FiguresCase {
    uint64_t free_bytes;
    uint64_t expected_product;  // the largest product of 16-bit figures not above free_bytes
};

// 2^32 - 1 itself has the prime factor 65537, and neither 2^32 - 2 nor
// 2^32 - 3 splits into three 16-bit factors: 2^32 - 4 = 65534 × 32769 × 2 is
// the most a volume can report.
constexpr uint64_t MOST_REPORTED = 4294967292ull;

constexpr FiguresCase FIGURES_CASES[] = {
    {0, 0},
    {1, 1},
    {10000, 10000},
    {1000000, 1000000},
    {65535ull * 65535, 65535ull * 65535},
    {65535ull * 65535 + 1, 65535ull * 65535},  // 2 × 5581 × 384773 does not split
    {65535ull * 65536, 65535ull * 65536},
    {4294967295ull, MOST_REPORTED},
    {4294967296ull, MOST_REPORTED},
    {1ull << 40, MOST_REPORTED},
    {~0ull, MOST_REPORTED},
};

TEST(DiskFigures, ReportTheLargestProductNotAboveTheFreeBytes) {
    for (const FiguresCase& c : FIGURES_CASES) {
        DiskFree figures = disk_figures(c.free_bytes, c.free_bytes * 2);
        EXPECT_EQ(product(figures), c.expected_product) << c.free_bytes;
        EXPECT_GE(figures.total_clusters, figures.free_clusters) << c.free_bytes;
        if (c.free_bytes > 0) {
            EXPECT_NE(figures.bytes_per_sector, 0) << c.free_bytes;
        }
    }
}

TEST(DiskFigures, ProductFitsThe32BitsOfTheEngine) {
    // The engine multiplies the three figures in unsigned 32 bits; the
    // figures come close to the free bytes all the way up.
    for (uint64_t free_bytes = 1; free_bytes < (1ull << 44); free_bytes = free_bytes * 3 + 7) {
        DiskFree figures = disk_figures(free_bytes, free_bytes);
        uint32_t in_32_bits = uint32_t{figures.free_clusters} * figures.sectors_per_cluster *
                              figures.bytes_per_sector;
        EXPECT_EQ(in_32_bits, product(figures)) << free_bytes;
        uint64_t reportable = free_bytes < MOST_REPORTED ? free_bytes : MOST_REPORTED;
        EXPECT_LE(product(figures), reportable) << free_bytes;
        EXPECT_GE(product(figures), reportable - reportable / 1000) << free_bytes;
    }
}

TEST(DiskFigures, TotalClustersFollowTheVolumeSize) {
    DiskFree figures = disk_figures(1000000, 4000000);
    uint64_t cluster = uint64_t{figures.sectors_per_cluster} * figures.bytes_per_sector;
    EXPECT_EQ(figures.total_clusters, std::min<uint64_t>(65535, 4000000 / cluster));
    figures = disk_figures(1000, 3000);
    cluster = uint64_t{figures.sectors_per_cluster} * figures.bytes_per_sector;
    EXPECT_EQ(figures.total_clusters, 3000 / cluster);
}

bool same(const DiskFree& a, const DiskFree& b) {
    return a.free_clusters == b.free_clusters && a.total_clusters == b.total_clusters &&
           a.sectors_per_cluster == b.sectors_per_cluster && a.bytes_per_sector == b.bytes_per_sector;
}

// Answers are kept between calls: asked again, in any order and after more
// other volumes than are kept, each gives what it gave first, and a kept
// answer never stands for another total or for free bytes under the cap.
TEST(DiskFigures, AskedAgainGiveTheSameFigures) {
    struct Asked {
        uint64_t free_bytes;
        uint64_t total_bytes;
    };
    constexpr Asked ASKED[] = {{100000, 110000},
                               {100000, 120000},
                               {1ull << 40, 1ull << 41},
                               {1ull << 40, 4294967295ull},
                               {4294967294ull, 1ull << 41},
                               {999999, 4000000},
                               {65535ull * 65535 + 1, 1ull << 33}};
    std::vector<DiskFree> first;
    for (const Asked& a : ASKED) first.push_back(disk_figures(a.free_bytes, a.total_bytes));
    EXPECT_FALSE(same(first[0], first[1]));
    EXPECT_FALSE(same(first[2], first[3]));
    EXPECT_EQ(product(first[4]), MOST_REPORTED);
    EXPECT_EQ(product(first[5]), 999999u);
    for (size_t round = 0; round < 3; ++round) {
        for (size_t i = std::size(ASKED); i-- > 0;) {
            EXPECT_TRUE(same(disk_figures(ASKED[i].free_bytes, ASKED[i].total_bytes), first[i])) << i;
            EXPECT_TRUE(same(disk_figures(ASKED[0].free_bytes, ASKED[0].total_bytes), first[0])) << i;
        }
    }
}

}  // namespace
