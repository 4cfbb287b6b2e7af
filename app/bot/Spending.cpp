// The spending policies.
#include "app/bot/Spending.h"

namespace bot {

const char* ButtonOf(Track track) {
    switch (track) {
        case Track::Count:
            return "btnUpCount";
        case Track::Fire:
            return "btnUpFire";
        case Track::Speed:
            return "btnUpSpeed";
    }
    // Only a value outside the enum gets here.
    return "";
}

std::optional<Track> Target(const std::string& policy, const Shop& shop) {
    if (policy == "cheapest") {
        int best = 0;
        // Strict comparison keeps the earlier track on a tie: costs 20, 10, 10 pick Fire.
        for (int i = 1; i < 3; ++i)
            if (shop.cost[i] < shop.cost[best]) best = i;
        return static_cast<Track>(best);
    }
    if (policy == "balanced") {
        int low = 0;
        // Levels 3, 2, 2 with costs 30, 20, 15 pick Speed: Fire beats Count on level, then Speed
        // beats Fire on cost.
        for (int i = 1; i < 3; ++i)
            if (shop.level[i] < shop.level[low] ||
                (shop.level[i] == shop.level[low] && shop.cost[i] < shop.cost[low]))
                low = i;
        return static_cast<Track>(low);
    }
    if (policy == "count-first") return Track::Count;
    return std::nullopt;
}

std::optional<Track> NextPurchase(const std::string& policy, const Shop& shop) {
    std::optional<Track> want = Target(policy, shop);
    if (!want) return std::nullopt;
    const int cost = shop.cost[static_cast<int>(*want)];
    // Only the target is considered: with 25 stars and a target costing 30, nothing is bought even
    // if another track costs 10. A cost of zero or less also means no purchase.
    if (cost <= 0 || shop.stars < cost) return std::nullopt;
    return want;
}

}  // namespace bot
