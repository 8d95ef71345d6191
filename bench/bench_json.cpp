/*
 * Times the JSON path on one generated text of about ten million characters of records. The
 * benchmarks cover reading alone, reading and writing each value back, reading into a sink that
 * keeps nothing, flattening compact texts made beforehand, and the whole conversion. Each builds
 * its text once, before its timed loop, so only the loop is timed. Each reports bytes processed as
 * iterations times the text's size, so their rates compare with one another.
 */
#include "SampleText.h"

#include "conversion/ConvertText.h"
#include "conversion/FlattenFragment.h"
#include "json/JsonReader.h"
#include "json/JsonWriter.h"
#include "json/ValueReader.h"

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
        // Keeps the total live, so the compiler cannot drop the writing whose sizes it sums.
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
        // The loop ends when ReadJsonText returns an empty result, and each value is only counted.
        while (auto value = reader.ReadJsonText(position))
            ++values;
        benchmark::DoNotOptimize(values);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadOnly)->Unit(benchmark::kMillisecond);

// A sink that keeps nothing: what reading alone costs.
struct NullSink
{
    // Sums sizes and counts from the calls, giving DoNotOptimize a result that depends on every
    // callback.
    size_t heard = 0;
    void key(std::u16string_view part) { heard += part.size(); }
    void dropEntry() { }
    void beginObject() { ++heard; }
    void beginArray() { ++heard; }
    void endContainer() { }
    void beginString() { }
    void stringPart(std::u16string_view part) { heard += part.size(); }
    void endString() { }
    void number(const JSON::Decimal&) { ++heard; }
    void numberText(std::u16string_view text) { heard += text.size(); }
    void boolean(bool) { ++heard; }
    void null() { }
    void empty() { }
};

static void BM_ReadToNothing(benchmark::State& state)
{
    const std::u16string text = makeRecordsText(10 * 1000 * 1000);
    for (auto _ : state) {
        JSON::TextWindow window(text);
        NullSink sink;
        JSON::ValueReader<NullSink> reader(window, sink);
        int64_t position = 1;
        // All the work is done in the sink's callbacks, and readValue returning false ends the
        // text.
        while (reader.readValue(position)) { }
        benchmark::DoNotOptimize(sink.heard);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadToNothing)->Unit(benchmark::kMillisecond);

// The flattening alone, of the values' compact texts.
static void BM_Flatten(benchmark::State& state)
{
    const std::u16string text = makeRecordsText(10 * 1000 * 1000);
    // The fragments are made once, outside the timed loop, so that only the flattener is measured.
    std::vector<std::u16string> fragments;
    JSON::Reader reader(text);
    int32_t position = 1;
    while (auto value = reader.ReadJsonText(position))
        fragments.push_back(JSON::WriteJson(*value));
    for (auto _ : state) {
        // New lines each iteration, so their lengths do not grow from one iteration to the next.
        Main::TextLine header;
        Main::TextLine data;
        Main::FragmentFlattener flattener(u",", { header }, { data });
        for (const auto& fragment : fragments)
            flattener.append(fragment, true);
        benchmark::DoNotOptimize(data.size());
    }
    // Counts the source text's size rather than the fragments', keeping the rate comparable with
    // the other benchmarks.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Flatten)->Unit(benchmark::kMillisecond);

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

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
