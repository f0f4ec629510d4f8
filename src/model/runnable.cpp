/*
 * Turns a TestFn into a runnable form and calls every body through functions that are never
 * inlined and pass results through black_box. into_runnable sorts bodies by kind: tests and
 * benchmarks run as tests become RunnableTest, plain benchmarks become RunnableBench.
 * RunnableTest::run runs a test body once per leaf section through run_sections, and a benchmark
 * run as a test once through run_once.
 */
#include "model/runnable.hpp"

#include "authoring/section_run.hpp"
#include "bench/benchmark.hpp"
#include "quarv/bencher.hpp"

namespace quarv::detail {

[[gnu::noinline]] Result invoke_test_body(const StaticTestFn& body) { return black_box(body()); }

[[gnu::noinline]] Result invoke_test_body(DynamicTestFn& body) { return black_box(body()); }

[[gnu::noinline]] Result invoke_bench_body(const BenchBody& body, Bencher& bencher) {
    if (auto* f = std::get_if<StaticBenchFn>(&body)) return black_box((*f)(bencher));
    return black_box(std::get<DynamicBenchFn>(body)(bencher));
}

namespace {
BenchBody to_bench_body(TestFn::Body body) {
    if (auto* f = std::get_if<StaticBenchFn>(&body)) return *f;
    return std::get<DynamicBenchFn>(std::move(body));
}
}  // namespace

Result RunnableTest::run() {
    switch (m_kind) {
        case Kind::StaticTest: {
            // A static body is copied and m_body left as it is, so run can be called again.
            StaticTestFn body = std::get<StaticTestFn>(m_body);
            return run_sections([&] { return invoke_test_body(body); });
        }
        case Kind::DynamicTest: {
            // The dynamic body is moved out and m_body set to a null static body, so this call
            // owns the callable; a second run of a dynamic test would make std::get throw
            // std::bad_variant_access.
            DynamicTestFn body = std::get<DynamicTestFn>(std::move(m_body));
            m_body = StaticTestFn{nullptr};
            return run_sections([&] { return invoke_test_body(body); });
        }
        case Kind::StaticBenchAsTest:
        case Kind::DynamicBenchAsTest: {
            BenchBody body = to_bench_body(std::move(m_body));
            m_body = StaticTestFn{nullptr};
            return run_once(body);
        }
    }
    // Reached only when m_kind holds a value outside the listed enumerators.
    return ok();
}

Runnable into_runnable(TestFn body) {
    TestFn::Kind kind = body.kind();
    // Read before take_callable, which consumes body.
    bool recreated = body.is_recreated_in_child();
    TestFn::Body callable = std::move(body).take_callable();
    switch (kind) {
        case TestFn::Kind::StaticTest: return RunnableTest(RunnableTest::Kind::StaticTest, std::move(callable));
        case TestFn::Kind::DynamicTest:
            return RunnableTest(RunnableTest::Kind::DynamicTest, std::move(callable), recreated);
        case TestFn::Kind::StaticBenchAsTest:
            return RunnableTest(RunnableTest::Kind::StaticBenchAsTest, std::move(callable));
        case TestFn::Kind::DynamicBenchAsTest:
            return RunnableTest(RunnableTest::Kind::DynamicBenchAsTest, std::move(callable), recreated);
        case TestFn::Kind::StaticBench:
        case TestFn::Kind::DynamicBench: return RunnableBench{to_bench_body(std::move(callable))};
    }
    return RunnableBench{to_bench_body(std::move(callable))};
}

}  // namespace quarv::detail
