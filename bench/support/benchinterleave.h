#pragma once

// Initializes Google Benchmark with the repetitions of all benchmarks run in
// random interleaved order (unless the command line says otherwise), so that
// ours and its anchor see the same changes of load on a shared machine instead
// of one running in a quiet minute and the other in a busy one.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace hxbench {

inline void initializeInterleaved(int *argc, char **argv)
{
    static char flag[] = "--benchmark_enable_random_interleaving=true";
    static std::vector<char *> args;
    args.assign(argv, argv + *argc);
    bool given = false;
    for (int i = 1; i < *argc; ++i)
        given = given || std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0;
    if (!given)
        args.insert(args.begin() + 1, flag);
    args.push_back(nullptr);
    int count = int(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
}

} // namespace hxbench
