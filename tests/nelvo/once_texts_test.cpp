/*
 * Checks a bounded memory of texts that tells whether a text is met for the first time, through
 * repeats, forgetting, a full memory and several threads asking at once.
 */
#include "nelvo/once_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(OnceTexts, ATextIsFirstOnceUntilForgotten)
{
    nelvo::OnceTexts seen(8);
    EXPECT_TRUE(seen.first_time("a"));
    EXPECT_FALSE(seen.first_time("a"));
    EXPECT_TRUE(seen.first_time("b"));
    EXPECT_FALSE(seen.first_time("b"));
    seen.forget();
    EXPECT_TRUE(seen.first_time("a"));
}

TEST(OnceTexts, PastItsBoundEveryNewTextIsFirstAndTheRememberedStayRemembered)
{
    nelvo::OnceTexts seen(2);
    EXPECT_TRUE(seen.first_time("a"));
    EXPECT_TRUE(seen.first_time("b"));
    // Full: "c" is not remembered, so it is written every time.
    EXPECT_TRUE(seen.first_time("c"));
    EXPECT_TRUE(seen.first_time("c"));
    EXPECT_FALSE(seen.first_time("a"));
    EXPECT_FALSE(seen.first_time("b"));
}

TEST(OnceTexts, ManyThreadsAskingForOneTextSeeItFirstOnce)
{
    nelvo::OnceTexts seen(16);
    // Each thread writes only its own element, and the vector has its full size before they start,
    // so the counts need no lock.
    std::vector<int> firsts(8, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < firsts.size(); ++t) {
        threads.emplace_back([&seen, &firsts, t] {
            for (int i = 0; i < 1000; ++i)
                firsts[t] += seen.first_time("the same text") ? 1 : 0;
        });
    }
    // All threads must end before the sum: 8000 calls together may yield one first.
    for (std::thread& thread : threads)
        thread.join();
    int total = 0;
    for (int count : firsts)
        total += count;
    EXPECT_EQ(total, 1);
}

} // namespace
