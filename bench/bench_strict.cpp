// Times the strict reader on files given on the command line: the scanner over the whole text in
// memory, and the two-line layout's check, fed blocks of 64 KiB as the layout reads them.
//   bench_strict [benchmark options] FILE...
#include "conversion/JsonCheck.h"
#include "table/JsonScanner.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string readFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_strict [benchmark options] FILE...\n");
        return 2;
    }
    for (int at = 1; at < argc; ++at) {
        auto text = std::make_shared<std::string>(readFile(argv[at]));
        const std::string name = argv[at];
        benchmark::RegisterBenchmark(("scanner/" + name).c_str(), [text](benchmark::State& state) {
            for (auto _ : state) {
                const auto fault = Table::JsonScanner::findFault(*text, true);
                if (fault)
                    state.SkipWithError(fault->what.c_str());
            }
            state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text->size()));
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("check/" + name).c_str(), [text](benchmark::State& state) {
            constexpr size_t block = 65536;
            for (auto _ : state) {
                Main::JsonCheck check(true);
                for (size_t from = 0; from < text->size(); from += block)
                    check.take(std::string_view(*text).substr(from, block));
                check.finish();
                if (!check.isStrict())
                    state.SkipWithError("not strict JSON");
            }
            state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text->size()));
        })->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
