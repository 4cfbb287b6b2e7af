// PoolName: names of pools known to the framework.
#pragma once

struct PoolName {
    static constexpr const char* BlackImage = "BlackImage";
};
