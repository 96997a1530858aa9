#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

// Console output as usual, plus the time per iteration of every benchmark by
// name, so that main() can print how ours compares with the reference. Where
// a benchmark runs repetitions, its median stands for it (under the name
// without "/repeats:N"), since other work on the machine makes single runs
// wander.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            std::string name = run.run_name.str();
            const size_t repeats = name.find("/repeats:");
            if (repeats != std::string::npos) {
                const size_t end = name.find('/', repeats + 1);
                name.erase(repeats, end == std::string::npos ? std::string::npos : end - repeats);
            }
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                m_times[name] = run.real_accumulated_time / double(run.iterations);
                m_cpuTimes[name] = run.cpu_accumulated_time / double(run.iterations);
                m_medians.insert(name);
            } else if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !m_medians.count(name)) {
                m_times[name] = run.real_accumulated_time / double(run.iterations);
                m_cpuTimes[name] = run.cpu_accumulated_time / double(run.iterations);
            }
        }
    }

    // Prints "ours / reference" and whether it meets the target (none when
    // target is 0); false if either benchmark did not run.
    bool printRatio(const std::string &ours, const std::string &reference, double target) const
    {
        const auto a = m_times.find(ours);
        const auto b = m_times.find(reference);
        if (a == m_times.end() || b == m_times.end() || b->second <= 0) {
            std::printf("ratio %s / %s: not measured\n", ours.c_str(), reference.c_str());
            return false;
        }
        const double ratio = a->second / b->second;
        if (target <= 0) {
            std::printf("ratio %s / %s = %.2f (for comparison)\n", ours.c_str(), reference.c_str(), ratio);
            return true;
        }
        std::printf("ratio %s / %s = %.2f (target <= %.2f: %s)\n", ours.c_str(), reference.c_str(), ratio,
                    target, ratio <= target ? "met" : "MISSED");
        return true;
    }

    double seconds(const std::string &name) const
    {
        const auto it = m_times.find(name);
        return it == m_times.end() ? 0.0 : it->second;
    }

    // The CPU time of the benchmark's thread (its median where it repeats):
    // the work itself, without the time the thread waited for a processor.
    double cpuSeconds(const std::string &name) const
    {
        const auto it = m_cpuTimes.find(name);
        return it == m_cpuTimes.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> m_times;
    std::map<std::string, double> m_cpuTimes;
    std::set<std::string> m_medians;
};
