/*
 * Checks that memory pages backed by the program's files can be dropped and read back without
 * harm. One test feeds made-up segments to the page arithmetic; the other releases memory in the
 * running process and measures how much of Qt's code is still resident. Results computed before
 * the release are compared with the same work done after it.
 */
#include "Platform/Session/FreedMemory.h"
#include "Platform/Session/ProgramPages.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>

using namespace Platform;

TEST(ProgramPages, OnlyWholePagesOfSegmentsThatCannotBeWrittenAreLetGo)
{
    constexpr std::size_t page = 0x1000;
    struct Case {
        const char* what;
        std::vector<ProgramSegment> segments;
        std::vector<PageRange> pages;
    };
    // A segment is a start address, a size and whether it is writable. The start is rounded up and
    // the end down to a page: 0x400800 plus 0x2000 ends at 0x402800, which leaves 0x401000 to
    // 0x402000. A segment inside one page rounds to nothing.
    const std::vector<Case> cases = {
        {"aligned code", {{0x400000, 0x3000, false}}, {{0x400000, 0x3000}}},
        {"ragged ends shrink inward", {{0x400800, 0x2000, false}}, {{0x401000, 0x1000}}},
        {"inside one page", {{0x400100, 0x800, false}}, {}},
        {"writable data is kept", {{0x400000, 0x2000, false}, {0x402000, 0x5000, true}}, {{0x400000, 0x2000}}},
        // Code ending mid-page before the data's first page: that page is the data mapping's.
        {"page shared with data", {{0x400000, 0x1800, false}, {0x401800, 0x1000, true}}, {{0x400000, 0x1000}}},
        {"empty", {{0x400000, 0, false}}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readOnlyPages(c.segments, page), c.pages) << c.what;
    // A page size of zero must give no ranges instead of reaching the rounding.
    EXPECT_TRUE(readOnlyPages(cases[0].segments, 0).empty());
}

namespace {

// Resident kilobytes of the process's executable mappings of one library.
long residentCode(const std::string& library)
{
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inLibrary = false;
    long kilobytes = 0;
    while (std::getline(smaps, line)) {
        // A mapping's header starts with an address range, so it has a hex digit first and a
        // hyphen early on. The hyphen is needed because field names such as `Anonymous:` also
        // begin with a hex digit; without one, `find` returns a huge value and the test fails.
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 16) {
            std::istringstream fields(line);
            std::string range, permissions;
            fields >> range >> permissions;
            inLibrary = permissions == "r-xp" && line.find(library) != std::string::npos;
        } else if (inLibrary && line.rfind("Rss:", 0) == 0) {
            // `stol` skips the padding before the number and stops at the unit after it.
            kilobytes += std::stol(line.substr(4));
        }
    }
    return kilobytes;
}

// Touches a good part of Qt's code: formatting, time zones, regular expressions.
QString exercise()
{
    // Fixed inputs make the text the same on each call, so a difference after the release can only
    // come from the code or data behind it.
    const QDateTime when(QDate(2026, 12, 17), QTime(3, 4, 5), QTimeZone("Europe/Vienna"));
    const QRegularExpression pattern(QStringLiteral("(\\d+)-(\\w+)"));
    QString out = QLocale(QLocale::German).toString(when, QLocale::LongFormat)
        + QLocale(QLocale::Japanese).toString(123456.789, 'f', 2)
        + pattern.match(QStringLiteral("ab 42-mmol cd")).captured(2);
    return out;
}

// Built at compile time, so it can sit in read-only data. At 32 KiB it covers several whole 4 KiB
// pages, and its varied values make a page that came back as zeros change the sum. The seed must
// not be zero, since shifts and xors would then yield zeros alone.
constexpr std::array<std::uint32_t, 8192> table = [] {
    std::array<std::uint32_t, 8192> values {};
    std::uint32_t x = 2463534242u;
    for (auto& v : values) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        v = x;
    }
    return values;
}();

std::uint64_t sum(const std::array<std::uint32_t, 8192>& values)
{
    return std::accumulate(values.begin(), values.end(), std::uint64_t {0});
}

// The program file holds 1 and the test writes 41 before the release. If this writable page were
// dropped and read from the file again, the 1 would return.
int changedAtRun = 1;

} // namespace

TEST(ProgramPages, ReleasedPagesLeaveMemoryAndComeBackUnchanged)
{
    // Must run before the measurement: it brings Qt's code into memory, and without that there
    // would be little to release.
    const QString before = exercise();
    const std::uint64_t tableBefore = sum(table);
    changedAtRun = 41;
    const long resident = residentCode("libQt6Core.so");
    ASSERT_GT(resident, 200) << "Qt's code should be resident after use";

    releaseFreedMemory();

    // Read before Qt runs again: what is resident now is what was kept.
    const long kept = residentCode("libQt6Core.so");
    EXPECT_LT(kept, resident / 2) << resident << " kB before, " << kept << " kB after";

    // Code, constants and what the loader relocated come back as they were; written data stays.
    EXPECT_EQ(exercise(), before);
    EXPECT_EQ(sum(table), tableBefore);
    EXPECT_EQ(changedAtRun, 41);
    // Qt keeps the application pointer and path in written memory, so these two checks show that
    // library data survived as well as the test's own.
    EXPECT_NE(QCoreApplication::instance(), nullptr);
    EXPECT_FALSE(QCoreApplication::applicationFilePath().isEmpty());
}
