// A test executable with a generated number of tests (GENERATED_SUITE_TESTS, default
// 10000), for measuring test discovery at scale (bench/discovery_bench.py). Every 97th
// name holds characters that CMake and CTest treat specially.
#include <quarv/quarv.hpp>

#include <cstdlib>
#include <deque>
#include <string>

namespace {

quarv::Result passes() { return quarv::ok(); }

std::string generated_name(std::size_t i) {
    std::string name = "gen::group_" + std::to_string(i / 100) + "::test_" + std::to_string(i);
    if (i % 97 == 0) name += " semi;colon [bracket] ${NOT_EXPANDED} back\\slash \"quoted\"";
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    const char* wanted = std::getenv("GENERATED_SUITE_TESTS");
    std::size_t count = wanted ? std::strtoul(wanted, nullptr, 10) : 10000;
    static std::deque<std::string> names;  // static text for the descriptors
    for (std::size_t i = 0; i < count; ++i) {
        quarv::TestDesc desc;
        desc.name = quarv::TestName::static_name(names.emplace_back(generated_name(i)));
        desc.ignore = i % 1000 == 999;
        quarv::registry().push_back({std::move(desc), quarv::TestFn::static_test(&passes)});
    }
    quarv::test_main_static(argc, argv);
}
