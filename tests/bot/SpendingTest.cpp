// The bot's spending policies: what each buys next, when it saves up, and that a level with
// no positive price is never bought.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/bot/Spending.h"

using bot::NextPurchase;
using bot::Shop;
using bot::Target;
using bot::Track;

namespace {
// The arguments run count, fire, speed, first the three levels and then the three prices, and fill
// slots 0, 1 and 2 of both arrays. All are plain ints, so a swapped pair compiles and quietly
// tests another shop.
Shop MakeShop(int stars, int count, int fire, int speed, int countCost, int fireCost,
              int speedCost) {
    Shop s;
    s.stars = stars;
    s.level[0] = count;
    s.level[1] = fire;
    s.level[2] = speed;
    s.cost[0] = countCost;
    s.cost[1] = fireCost;
    s.cost[2] = speedCost;
    return s;
}
}  // namespace

TEST(SpendingTest, EachPolicyBuysItsTargetWhenItCanAndSavesOtherwise) {
    struct Case {
        const char* what;
        std::string policy;
        Shop shop;
        // The target is the level the policy wants next, and buy is set only when that level can
        // be bought now. With 35 stars, "balanced" wants Speed at level 2, priced 40, so buy stays
        // empty although Count and Fire cost 30.
        std::optional<Track> target, buy;
    } cases[] = {
        {"cheapest takes the cheapest level", "cheapest", MakeShop(25, 2, 2, 1, 20, 20, 10),
         Track::Speed, Track::Speed},
        {"cheapest breaks ties in screen order", "cheapest", MakeShop(10, 1, 1, 1, 10, 10, 10),
         Track::Count, Track::Count},
        {"cheapest stops when nothing is affordable", "cheapest", MakeShop(9, 1, 1, 1, 10, 10, 10),
         Track::Count, std::nullopt},
        {"balanced raises the lowest level, the cheaper of a tie", "balanced",
         MakeShop(25, 3, 2, 2, 30, 20, 40), Track::Fire, Track::Fire},
        {"balanced saves up rather than buy another track", "balanced",
         MakeShop(35, 3, 3, 2, 30, 30, 40), Track::Speed, std::nullopt},
        {"count-first buys ball count", "count-first", MakeShop(100, 1, 1, 1, 10, 10, 10),
         Track::Count, Track::Count},
        {"count-first never buys another track", "count-first", MakeShop(15, 2, 1, 1, 20, 10, 10),
         Track::Count, std::nullopt},
        {"none buys nothing", "none", MakeShop(1000, 1, 1, 1, 10, 10, 10), std::nullopt,
         std::nullopt},
        {"a price of zero or less is never paid", "cheapest", MakeShop(50, 1, 1, 1, 0, -20, 10),
         Track::Fire, std::nullopt},
    };
    // Both functions see the same shop. In the last case -20 is the lowest price, so Fire is the
    // target, and its refusal does not fall through to Speed, which 50 stars would cover.
    for (const Case& c : cases) {
        EXPECT_EQ(Target(c.policy, c.shop), c.target) << c.what;
        EXPECT_EQ(NextPurchase(c.policy, c.shop), c.buy) << c.what;
    }
}
