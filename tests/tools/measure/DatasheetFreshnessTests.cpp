#include "Datasheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

using namespace measure;

namespace
{
// How far a fresh figure may sit from the committed one: engine builds differ by up to 1e-5 in
// their samples (vector paths, other processors), far below what any plot or table shows.
double tolerance (const std::string& column, double committed)
{
    auto endsWith = [&] (const char* suffix) { return column.ends_with (suffix); };
    if (endsWith ("_db") || endsWith ("_dbfs"))
        return 0.05;
    if (endsWith ("_pct"))
        return 1e-4 + 0.005 * std::abs (committed);
    return 1e-9 * std::max (1.0, std::abs (committed)); // conditions: frequencies, levels, settings
}

bool sameFigure (const std::string& fresh, const std::string& committed, const std::string& column)
{
    char* endFresh = nullptr;
    char* endCommitted = nullptr;
    const double a = std::strtod (fresh.c_str(), &endFresh), b = std::strtod (committed.c_str(), &endCommitted);
    if (*endFresh != '\0' || *endCommitted != '\0' || fresh.empty())
        return fresh == committed; // text: tape names
    if (std::isnan (a) || std::isnan (b) || std::isinf (a) || std::isinf (b))
        return fresh == committed;
    return std::abs (a - b) <= tolerance (column, b);
}
} // namespace

// The committed tables (and the plots drawn from them) must be what the engine measures today:
// scripts/datasheet regenerates both.
TEST (Datasheet, CommittedTablesMatchAFreshMeasurement)
{
    for (const auto& [name, fresh] : measureDatasheet())
    {
        SCOPED_TRACE (name);
        const auto committed = readCsv (std::filesystem::path (VELTO_DATASHEET_DIR) / name);
        ASSERT_EQ (committed.header, fresh.header) << "run scripts/datasheet and commit docs/datasheet";
        ASSERT_EQ (committed.rows.size(), fresh.rows.size()) << "run scripts/datasheet and commit docs/datasheet";
        int differing = 0;
        for (size_t r = 0; r < fresh.rows.size(); ++r)
        {
            ASSERT_EQ (committed.rows[r].size(), fresh.header.size());
            for (size_t c = 0; c < fresh.header.size(); ++c)
            {
                if (!sameFigure (fresh.rows[r][c], committed.rows[r][c], fresh.header[c]) && ++differing <= 5)
                    ADD_FAILURE() << "row " << r + 1 << ", " << fresh.header[c] << ": measured " << fresh.rows[r][c]
                                  << ", committed " << committed.rows[r][c];
            }
        }
        EXPECT_EQ (differing, 0) << "run scripts/datasheet and commit docs/datasheet";
    }
}
