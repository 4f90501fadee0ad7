#pragma once
// Reading a whole engine cursor the way a dataset pages through it.

#include "DBEngine.h"

#include <vector>

// Every record, walked in pages of `page` in the given direction, in walking order.
inline std::vector<DBEngine::TEngineRecord> Walk(DBEngine::TCursor& c, bool forward, int page) {
    std::vector<DBEngine::TEngineRecord> all;
    std::vector<DBEngine::TEngineRecord> rows = c.Fetch(nullptr, forward, page);
    while (!rows.empty()) {
        all.insert(all.end(), rows.begin(), rows.end());
        const DBEngine::TEngineRecord last = rows.back();
        rows = c.Fetch(&last, forward, page);
    }
    return all;
}
