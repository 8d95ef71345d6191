// The yardstick for the table's speed: simdjson On-Demand's own parse of a file, every value touched
// (strings unescaped, numbers converted, member names read), nothing written. A top-level array is
// read element by element; anything else as values one after another (JSON Lines).
//   ondemand_touch FILE   prints the values touched
#include <simdjson.h>

#include <cstdio>

namespace {

using namespace simdjson;

uint64_t touched = 0;
uint64_t checksum = 0;

void touch(ondemand::value value)
{
    ++touched;
    switch (value.type()) {
    case ondemand::json_type::object:
        for (auto field : value.get_object()) {
            checksum += field.unescaped_key().value().size();
            touch(field.value());
        }
        break;
    case ondemand::json_type::array:
        for (auto element : value.get_array())
            touch(element.value());
        break;
    case ondemand::json_type::string:
        checksum += value.get_string().value().size();
        break;
    case ondemand::json_type::number:
        checksum += static_cast<uint64_t>(value.get_double().value());
        break;
    case ondemand::json_type::boolean:
        checksum += value.get_bool().value();
        break;
    case ondemand::json_type::null:
        break;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: ondemand_touch FILE\n");
        return 2;
    }
    try {
        const padded_string json = padded_string::load(argv[1]);
        ondemand::parser parser;
        size_t first = 0;
        while (first < json.size() && (json.data()[first] == ' ' || json.data()[first] == '\n'))
            ++first;
        if (first < json.size() && json.data()[first] == '[') {
            ondemand::document doc = parser.iterate(json);
            for (auto element : doc.get_array())
                touch(element.value());
        } else {
            ondemand::document_stream stream = parser.iterate_many(json);
            for (auto doc : stream)
                touch(doc.get_value().value());
        }
    } catch (const simdjson_error& error) {
        std::fprintf(stderr, "ondemand_touch: %s\n", error.what());
        return 1;
    }
    std::printf("%llu values touched (%llu)\n", static_cast<unsigned long long>(touched),
        static_cast<unsigned long long>(checksum));
    return 0;
}
