/*
 * Picks the run's shuffle seed and permutes either form of numbered test list. Both overloads
 * collect the tests' names and build Rng from the seed together with hash_names of those names.
 * The same seed and names therefore drive the same shuffle whether the tests are held as pairs or
 * as entry positions.
 */
#include "selection/shuffle.hpp"

#include "platform/fatal.hpp"
#include "platform/wall_clock.hpp"
#include "selection/shuffle_rng.hpp"

namespace quarv::detail {

// A given seed shuffles on its own; --shuffle alone draws one from the wall clock.
std::optional<std::uint64_t> get_shuffle_seed(const TestOpts& opts) {
    // An explicit seed wins even when --shuffle is absent.
    if (opts.shuffle_seed) return opts.shuffle_seed;
    if (!opts.shuffle) return std::nullopt;
    std::optional<EpochTime> now = wall_clock_since_epoch();
    // A clock reading before the epoch is fatal rather than quietly turning shuffling off.
    if (!now) fatal_error("Failed to get system time: the wall clock reads earlier than the Unix epoch");
    return seed_from_epoch_time(now->secs, now->nanos);
}

namespace {
template <class T, class NameOf>
void shuffle_by_names(std::uint64_t seed, std::vector<T>& tests, NameOf name_of) {
    std::vector<TestName> names;
    names.reserve(tests.size());
    // Names are copied in list order before shuffle reorders the tests.
    for (const T& test : tests) names.push_back(name_of(test));
    Rng rng(seed, hash_names(names));
    shuffle(rng, tests);
}
}  // namespace

void shuffle_tests(std::uint64_t seed, std::vector<NumberedTest>& tests) {
    shuffle_by_names(seed, tests, [](const NumberedTest& test) -> const TestName& { return test.second.descriptor.name; });
}

void shuffle_tests(std::uint64_t seed, std::vector<NumberedEntry>& tests, const std::vector<TestDescAndFn>& entries) {
    // Each position indexes `entries`, so every position must be within its bounds.
    shuffle_by_names(seed, tests,
                     [&](const NumberedEntry& test) -> const TestName& { return entries[test.position].descriptor.name; });
}

}  // namespace quarv::detail
