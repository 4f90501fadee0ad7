#pragma once
/// @file
/// Scope guards: a value set for the length of a block and put back however
/// the block ends, and a step that runs however a block ends. They replace
/// the classic try ... finally restore.

#include <utility>

/// Sets `target` to `value` now and puts the old value back in the destructor.
template <class T> class TScopedChange {
public:
    TScopedChange(T& target, T value) : FTarget(target), FOld(std::move(target)) {
        FTarget = std::move(value);
    }
    ~TScopedChange() { FTarget = std::move(FOld); }
    TScopedChange(const TScopedChange&) = delete;
    TScopedChange& operator=(const TScopedChange&) = delete;

private:
    T& FTarget;
    T FOld;
};

/// Runs `step` when the scope ends, by return or by exception.
template <class F> class TFinally {
public:
    explicit TFinally(F step) : FStep(std::move(step)) {}
    ~TFinally() { FStep(); }
    TFinally(const TFinally&) = delete;
    TFinally& operator=(const TFinally&) = delete;

private:
    F FStep;
};
