#pragma once
// The console reporter of our benchmark programs, keeping one figure per
// benchmark for the summaries they print after the run. With
// --benchmark_repetitions a benchmark reports each repetition and then its
// aggregates (mean, median, stddev, cv); the summary reads the mean row, so a
// stddev or cv row never stands in for a time, and keeps the stddev apart.

#include <benchmark/benchmark.h>
#include <map>
#include <string>

class TSummaryReporter : public benchmark::ConsoleReporter {
public:
    struct Result {
        double Time = 0; // real time per iteration, in the benchmark's unit
        std::map<std::string, double> Counters;
        bool Mean = false;  // from the mean of repetitions
        double Stddev = -1; // of the repetitions' times; -1 without repetitions
    };

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "stddev") {
                FResults[r.run_name.str()].Stddev = r.GetAdjustedRealTime();
                continue;
            }
            const bool mean = r.run_type == Run::RT_Aggregate && r.aggregate_name == "mean";
            const bool single = r.run_type == Run::RT_Iteration;
            if (!mean && !single) continue;
            Result& slot = FResults[r.run_name.str()];
            if (single && slot.Mean) continue;
            slot.Time = r.GetAdjustedRealTime();
            slot.Counters.clear();
            for (const auto& [name, counter] : r.counters)
                slot.Counters[name] = counter.value;
            slot.Mean = mean;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The result of a benchmark by its name without aggregate suffix
    // ("BM_Cursor_Open/1000"), or null when it did not run.
    const Result* Find(const std::string& name) const {
        auto it = FResults.find(name);
        return it == FResults.end() ? nullptr : &it->second;
    }
    double Time(const std::string& name) const {
        const Result* r = Find(name);
        return r ? r->Time : 0;
    }
    const std::map<std::string, Result>& Results() const { return FResults; }

private:
    std::map<std::string, Result> FResults;
};
