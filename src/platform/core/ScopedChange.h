#pragma once
// Sets a variable for the length of a scope and puts the old value back
// however the scope ends, exceptions included: the guard flags, saved states
// and switched settings that the classic code restores in try ... finally.

#include <utility>

template <class T> class TScopedChange {
public:
    TScopedChange(T& variable, T value) : FVariable(variable), FSaved(std::move(variable)) {
        FVariable = std::move(value);
    }
    ~TScopedChange() { FVariable = std::move(FSaved); }
    TScopedChange(const TScopedChange&) = delete;
    TScopedChange& operator=(const TScopedChange&) = delete;

private:
    T& FVariable;
    T FSaved;
};

// Runs `step` when the scope ends, however it ends: the `finally` block.
template <class F> class TFinally {
public:
    explicit TFinally(F step) : FStep(std::move(step)) {}
    ~TFinally() { FStep(); }
    TFinally(const TFinally&) = delete;
    TFinally& operator=(const TFinally&) = delete;

private:
    F FStep;
};
