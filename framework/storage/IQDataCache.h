// IQDataCache: a cache of game data that QSaveSingleton asks to load at start-up and to
// save on request. Implementations register themselves with BS_REGISTER_DATA_CACHE.
#pragma once

class IQDataCache {
public:
    virtual ~IQDataCache() = default;
    /// Writes the cache's data to the preference store.
    virtual void Save() = 0;
    /// Reads the cache's data from the preference store.
    virtual void Loading() = 0;
};
