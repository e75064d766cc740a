// A kind of finding as the check shows it: how many there are, and the first
// few of them, as compilers show the first warnings and count the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace zel {

constexpr std::size_t kSamplesKept = 20;

template <typename Sample>
struct Samples {
    std::int64_t count = 0;
    std::vector<Sample> first;  // at most kSamplesKept, in the order they were met
    std::int64_t notKept() const { return count - static_cast<std::int64_t>(first.size()); }
};

// Counts one more of the kind, and keeps it while fewer than kSamplesKept are.
template <typename Sample>
void keepSample(Samples<Sample>& samples, Sample sample) {
    samples.count += 1;
    if (samples.first.size() < kSamplesKept) samples.first.push_back(std::move(sample));
}

}  // namespace zel
