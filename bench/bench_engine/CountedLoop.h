#pragma once
// Reports, as the counters "statements" and "round_trips", what the engine
// asked of its database per iteration of a benchmark's loop.

#include "DBEngine.h"

#include <benchmark/benchmark.h>

class TCountedLoop {
public:
    explicit TCountedLoop(benchmark::State& state)
        : FState(state), FStatements(DBEngine::EngineCounters().Statements),
          FRoundTrips(DBEngine::EngineCounters().RoundTrips) {}
    ~TCountedLoop() {
        const double n = double(std::max<benchmark::IterationCount>(FState.iterations(), 1));
        FState.counters["statements"] =
            double(DBEngine::EngineCounters().Statements - FStatements) / n;
        FState.counters["round_trips"] =
            double(DBEngine::EngineCounters().RoundTrips - FRoundTrips) / n;
    }
    TCountedLoop(const TCountedLoop&) = delete;
    TCountedLoop& operator=(const TCountedLoop&) = delete;

private:
    benchmark::State& FState;
    qint64 FStatements, FRoundTrips;
};
