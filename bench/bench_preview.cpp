// Times the preview of files given on the command line, in the table layout: for an array or values one
// after another it reads only the first records, whatever the file's size.
//   bench_preview [benchmark options] FILE...
#include "conversion/FilePreview.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_preview [benchmark options] FILE...\n");
        return 2;
    }
    for (int at = 1; at < argc; ++at) {
        const QString path = QString::fromLocal8Bit(argv[at]);
        benchmark::RegisterBenchmark(argv[at], [path](benchmark::State& state) {
            Main::CsvOptions options;
            options.layout = Main::CsvLayout::Table;
            for (auto _ : state) {
                const Main::FilePreview preview = Main::previewFile(path, options, QStringLiteral(","), 200);
                if (!preview.failure.isEmpty()) {
                    const std::string failure = preview.failure.toStdString();
                    state.SkipWithError(failure.c_str());
                }
                benchmark::DoNotOptimize(preview.tables.size());
            }
        })->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
