// Watching the error-site trail for data errors (ReportError) in tests.
#pragma once

#include <algorithm>
#include <cstring>

#include "core/err_sites.h"

// Empties the ring of recent sites.
inline void ClearErrorTrail() {
    std::memset(ErrSiteRing, 0, sizeof ErrSiteRing);
    ErrSitePos = 0;
}

// How many data errors the ring holds (it keeps the last 101 sites only).
inline int ReportsInErrorTrail() {
    return static_cast<int>(std::count(ErrSiteRing, ErrSiteRing + ErrSiteRingSize, SiteReportError));
}
