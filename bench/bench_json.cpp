#include "SampleText.h"

#include "conversion/ConvertText.h"
#include "json/JsonReader.h"
#include "json/JsonWriter.h"

#include <benchmark/benchmark.h>

// Reads a 10 MB text of records value by value and writes every value back, as a conversion does.
static void BM_ReadAndWrite(benchmark::State& state)
{
    const std::u16string text = makeRecordsText(10 * 1000 * 1000);
    for (auto _ : state) {
        JSON::Reader reader(text);
        int32_t position = 1;
        size_t written = 0;
        std::u16string fragment; // reused from value to value, as a conversion does
        while (auto value = reader.ReadJsonText(position)) {
            fragment.clear();
            JSON::WriteJson(*value, fragment);
            written += fragment.size();
        }
        benchmark::DoNotOptimize(written);
    }
    // One byte per character: the input file is ASCII.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadAndWrite)->Unit(benchmark::kMillisecond);

static void BM_ReadOnly(benchmark::State& state)
{
    const std::u16string text = makeRecordsText(10 * 1000 * 1000);
    for (auto _ : state) {
        JSON::Reader reader(text);
        int32_t position = 1;
        size_t values = 0;
        while (auto value = reader.ReadJsonText(position))
            ++values;
        benchmark::DoNotOptimize(values);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadOnly)->Unit(benchmark::kMillisecond);

// The whole conversion of a text in memory: reading, writing back, flattening and encoding both lines.
static void BM_ConvertText(benchmark::State& state)
{
    const std::u16string text = makeRecordsText(10 * 1000 * 1000);
    for (auto _ : state) {
        const Main::CsvLines lines = Main::convertText(text, u",");
        benchmark::DoNotOptimize(lines.data.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ConvertText)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
