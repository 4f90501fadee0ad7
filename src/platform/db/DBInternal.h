#pragma once
// Shared by the sources of the dataset model (fields, datasets, data links).

#include "DB.h"

namespace DBDetail {

inline bool IsNullV(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

} // namespace DBDetail

// Runs `fn` with the fields reading from `buffer` in `state`; both are put
// back on every path out.
template <class F> auto TDataSet::WithBuffer(TRecordBuffer* buffer, TDataSetState state, F&& fn) {
    TRecordBuffer* savedBuffer = FTempBuffer;
    const TDataSetState savedState = FState;
    FTempBuffer = buffer;
    FState = state;
    struct Restore {
        TDataSet* ds;
        TRecordBuffer* b;
        TDataSetState s;
        ~Restore() {
            ds->FTempBuffer = b;
            ds->FState = s;
        }
    } restore{this, savedBuffer, savedState};
    return fn();
}
