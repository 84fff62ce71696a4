#pragma once
// Timing helper shared by the native benchmarks.

#include <algorithm>
#include <chrono>
#include <vector>

namespace kovalin::bench {

// Median wall time of `runs` calls of `call(run)`, in microseconds.
template <typename Call>
double median_microseconds(int runs, Call call) {
    std::vector<double> samples;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        call(run);
        samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::ranges::nth_element(samples, samples.begin() + samples.size() / 2);
    return samples[samples.size() / 2];
}

}  // namespace kovalin::bench
