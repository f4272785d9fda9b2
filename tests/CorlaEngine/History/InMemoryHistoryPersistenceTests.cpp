/*
 * Checks that the in-memory store returns the newest archive of each person, that a load without
 * an id follows the most recent save, and that only calls to save are counted.
 */
#include "CorlaEngine/History/InMemoryHistoryPersistence.h"

#include "HistoryTestSupport.h"

#include <gtest/gtest.h>

using namespace CorlaEngine;
using namespace HistoryTest;

TEST(InMemoryHistoryPersistence, KeepsTheLatestArchivePerPersonAndCountsSaves)
{
    InMemoryHistoryPersistence empty;
    EXPECT_FALSE(empty.load(std::nullopt));

    const auto a1 = archive(readings(historyT0, 1), historyT0, patient("a"));
    const auto a2 = archive(readings(historyT0, 2), historyT0, patient("a"));
    const auto b = archive(readings(historyT0, 3), historyT0, patient("b"));
    // a2 replaces a1 because both belong to person "a"; b, handed over between them, keeps its own
    // entry.
    InMemoryHistoryPersistence built({a1, b, a2});
    EXPECT_EQ(built.load(std::nullopt), a2) << "the last archive of the list was saved most recently";
    EXPECT_EQ(built.load(std::string("b")), b);
    EXPECT_EQ(built.saveCount(), 0);

    InMemoryHistoryPersistence p;
    p.save(a1, true);
    p.save(b, true);
    p.save(a2, false);
    EXPECT_EQ(p.saveCount(), 3);
    // Of the three saves only a2 passed false, and that is the one counted as immediate.
    EXPECT_EQ(p.immediateSaveCount(), 1);
    EXPECT_EQ(p.load(std::nullopt), a2);
    EXPECT_EQ(p.load(std::string("b")), b);
    EXPECT_FALSE(p.load(std::string("c")));
    EXPECT_TRUE(p.flush());

    p.removeAll();
    EXPECT_EQ(p.saveCount(), 0);
    EXPECT_EQ(p.immediateSaveCount(), 0);
    EXPECT_FALSE(p.load(std::nullopt));
    EXPECT_FALSE(p.load(std::string("a")));
}
