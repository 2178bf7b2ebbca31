#pragma once

// A console reporter that also keeps one figure per plain run, by benchmark and size, so a
// program can print its comparison table at the end from the medians over repetitions.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Zorva::Bench
{
    class MedianReporter : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns(const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns(runs);
            for (const Run& run : runs)
                if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations != 0)
                    Collect(run);
        }

    protected:
        // Files the run's figure with Keep, or drops the run.
        virtual void Collect(const Run& run) = 0;

        void Keep(const std::string& name, int64_t size, double value) { m_values[name][size].push_back(value); }

        // The sizes kept for name, in order; empty when it never ran.
        std::vector<int64_t> Sizes(const std::string& name) const
        {
            std::vector<int64_t> sizes;
            auto found = m_values.find(name);
            if (found != m_values.end())
                for (const auto& entry : found->second)
                    sizes.push_back(entry.first);
            return sizes;
        }

        // The median of the figures kept for name at size; 0 when there are none.
        double Median(const std::string& name, int64_t size) const
        {
            auto found = m_values.find(name);
            if (found == m_values.end())
                return 0.0;
            auto it = found->second.find(size);
            if (it == found->second.end() || it->second.empty())
                return 0.0;
            std::vector<double> values = it->second;
            std::sort(values.begin(), values.end());
            const size_t mid = values.size() / 2;
            return values.size() % 2 ? values[mid] : 0.5 * (values[mid - 1] + values[mid]);
        }

    private:
        std::map<std::string, std::map<int64_t, std::vector<double>>> m_values;
    };
}
