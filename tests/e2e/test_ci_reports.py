#!/usr/bin/env python3
"""The CI side of a run, end to end: the JUnit report file (QUARV_JUNIT_FILE, Bazel's
XML_OUTPUT_FILE) validated with `xmllint --schema` against the shipped schema and read
back with a JUnit reader (junitparser, Debian's python3-junitparser); the JSON event
file (QUARV_JSON_FILE); retries and the flaky verdict in process and in child
processes; the Bazel variables (TESTBRIDGE_TEST_ONLY, TEST_PREMATURE_EXIT_FILE); no stale
report after a run that died; NO_COLOR on a terminal.

    python3 tests/e2e/test_ci_reports.py --bin-dir build/bin
"""

import argparse
import json
import os
import pty
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

try:
    import junitparser
except ImportError:  # python3 from another installation than Debian's: use Debian's package
    sys.path.append("/usr/lib/python3/dist-packages")
    import junitparser

HERE = os.path.dirname(os.path.abspath(__file__))
SCHEMA = os.path.join(HERE, "schema", "junit-xunit.xsd")
CLEARED = ("VESK", "QUARV_", "TEST_", "XML_OUTPUT_FILE", "TESTBRIDGE_", "NO_COLOR", "CI_SUITE_")

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def run(program, args, env_extra, state_dir, stdin=subprocess.DEVNULL):
    env = {k: v for k, v in os.environ.items() if not k.startswith(CLEARED)}
    env.pop("TERM", None)
    env["CI_SUITE_STATE_DIR"] = state_dir
    env.update(env_extra)
    return subprocess.run([program] + args, env=env, capture_output=True, text=True, errors="replace", timeout=300,
                          stdin=stdin)


def fresh_dir(root, name):
    path = os.path.join(root, name)
    os.makedirs(path)
    return path


def validate(report, label):
    result = subprocess.run(["xmllint", "--noout", "--schema", SCHEMA, report], capture_output=True, text=True)
    check(result.returncode == 0, f"{label}: report does not validate against the schema:\n{result.stderr}")


def cases_by_name(report):
    """The report read back by junitparser: {(classname, name): case}."""
    xml = junitparser.JUnitXml.fromfile(report)
    suites = list(xml) if isinstance(xml, junitparser.JUnitXml) else [xml]
    check(len(suites) == 1, f"{report}: {len(suites)} suites, expected 1")
    return suites[0], {(case.classname, case.name): case for suite in suites for case in suite}


def results_of(case):
    return [(type(r).__name__, r.message, r.text) for r in case.result]


def check_mixed_report(report, suite_name, isolated, label):
    validate(report, label)
    suite, cases = cases_by_name(report)
    root = ElementTree.parse(report).getroot()
    element = root.find("testsuite")
    check(suite.name == suite_name, f"{label}: suite name {suite.name!r}")
    check(suite.tests == len(cases), f"{label}: tests={suite.tests} but {len(cases)} test cases were read")
    for attribute in ("timestamp", "hostname"):
        check(element.get(attribute), f"{label}: no {attribute}")
    check(all(classname for classname, _ in cases), f"{label}: an empty class name")
    ci, flaky = suite_name + ".ci", suite_name + ".ci.flaky"

    def outcome(name, classname=ci):
        case = cases.get((classname, name))
        check(case is not None, f"{label}: no test case {classname} {name}; have {sorted(cases)}")
        return results_of(case) if case is not None else []

    check(outcome("passes") == [], f"{label}: passes has {outcome('passes')}")
    [(kind, message, text)] = outcome("fails_by_assert") or [(None, None, None)]
    check(kind == "Failure" and message.startswith("assertion `left == right` failed"),
          f"{label}: fails_by_assert: {kind} {message!r}")
    check(text is not None and "panicked at tests/fixtures/ci_suite.cpp" in text and "right: 3" in text,
          f"{label}: fails_by_assert full text {text!r}")
    [(kind, message, _)] = outcome("fails_by_result") or [(None, None, None)]
    check(message == 'returned <failure> & "text"', f"{label}: fails_by_result message {message!r}")
    if isolated:
        out = root.find(".//testcase[@name='fails_by_result']/system-out")
        check(out is None or "quarv failure text" not in out.text, f"{label}: the failure-text marker leaked")
    check(outcome("ignored_with_reason") == [("Skipped", "needs a server", None)],
          f"{label}: ignored test {outcome('ignored_with_reason')}")
    check(outcome("panics_as_expected") == [], f"{label}: should-panic test {outcome('panics_as_expected')}")
    [(kind, message, _)] = outcome("slow") or [(None, None, None)]
    check(kind == "Failure" and message == "time limit exceeded", f"{label}: slow: {kind} {message!r}")
    slow = root.find(".//testcase[@name='slow']/failure")
    check(slow is not None and slow.get("type") == "timeout", f"{label}: time-limit failure type")
    if isolated:
        [(kind, message, _)] = outcome("crashes") or [(None, None, None)]
        check(message == "child process exited with signal 11", f"{label}: crash message {message!r}")
        out = root.find(".//testcase[@name='crashes']/system-out")
        check(out is not None and "before the crash" in out.text, f"{label}: crash output missing")

    # Flaky tests pass with one flakyFailure per failed attempt.
    for name, attempts in (("passes_second_time", 1), ("passes_third_time", 2)):
        check(outcome(name, flaky) == [], f"{label}: {name} did not pass: {outcome(name, flaky)}")
        element = root.find(f".//testcase[@name='{name}']")
        found = element.findall("flakyFailure") if element is not None else []
        check(len(found) == attempts, f"{label}: {name} has {len(found)} flakyFailure elements")
        check(all(f.find("system-out") is not None for f in found), f"{label}: {name}: attempt output missing")
    never = root.find(".//testcase[@name='never_retried']")
    check(never is not None and not never.findall("rerunFailure"), f"{label}: never_retried was retried")
    times = [float(case.time) for case in cases.values()]
    check(all(t >= 0 for t in times) and max(times) >= 0.3, f"{label}: times {times}")


def check_json_file(path, label):
    events = []
    with open(path, encoding="utf-8") as stream:
        for number, line in enumerate(stream, 1):
            try:
                events.append(json.loads(line))
            except ValueError as error:
                check(False, f"{label}: line {number} is not JSON: {error}: {line!r}")
    check(events and events[0].get("event") == "started", f"{label}: first event {events[:1]}")
    check(events and events[-1].get("type") == "suite" and events[-1].get("event") == "failed",
          f"{label}: last event {events[-1:]}")
    retries = [e for e in events if e.get("event") == "retry"]
    third = [e["attempt"] for e in retries if e["name"] == "ci::flaky::passes_third_time"]
    check(third == [1, 2], f"{label}: attempts of passes_third_time {third}")
    results = {e["name"]: e for e in events if e.get("type") == "test" and e.get("event") in ("ok", "failed", "ignored")}
    check(results.get("ci::flaky::passes_third_time", {}).get("event") == "ok", f"{label}: flaky result in JSON")
    check(all("exec_time" in e for e in results.values() if e["event"] != "ignored"), f"{label}: times missing")


def check_mixed_runs(bin_dir, root):
    time_limits = {"VESKC_BOOTSTRAP": "1", "VESK_TEST_TIME_UNIT": "150,250", "QUARV_TEST_RETRIES": "1"}
    unstable = ["-Z", "unstable-options", "--ensure-time"]
    for program, isolated, console in (("ci_suite", False, []), ("ci_suite_isolated", True, ["--format", "json"])):
        work = fresh_dir(root, program)
        report, events = os.path.join(work, "report.xml"), os.path.join(work, "events.json")
        with open(report, "w") as stale:
            stale.write("stale")
        env = dict(time_limits, QUARV_JUNIT_FILE=report, QUARV_JSON_FILE=events)
        # Under a sanitizer a crashing child must still die by its signal.
        for variable in ("ASAN_OPTIONS", "TSAN_OPTIONS"):
            env[variable] = ":".join(filter(None, [os.environ.get(variable, ""), "handle_segv=0"]))
        result = run(os.path.join(bin_dir, program), unstable + console, env, fresh_dir(work, "state"))
        label = program
        check(result.returncode == 101, f"{label}: exit status {result.returncode}: {result.stderr}")
        if console:
            lines = result.stdout.splitlines()
            check(all(line.startswith("{") for line in lines), f"{label}: the console format changed")
        else:
            check("\nflaky:\n" in result.stdout and "ci::flaky::passes_second_time (passed on attempt 2)" in
                  result.stdout, f"{label}: no flaky section:\n{result.stdout}")
        check(not [n for n in os.listdir(work) if ".tmp." in n], f"{label}: a temporary file was left")
        if check(os.path.exists(report), f"{label}: no report"):
            check_mixed_report(report, program, isolated, label)
        if check(os.path.exists(events), f"{label}: no JSON file"):
            check_json_file(events, label)


def check_hostile_names(bin_dir, root):
    """Names and output with quotes, markup, control bytes and invalid UTF-8 still give a valid report."""
    work = fresh_dir(root, "hostile")
    report, events = os.path.join(work, "report.xml"), os.path.join(work, "events.json")
    run(os.path.join(bin_dir, "hostile_suite"), [], {"QUARV_JUNIT_FILE": report, "QUARV_JSON_FILE": events}, work)
    if check(os.path.exists(report), "hostile: no report"):
        validate(report, "hostile")
        suite, cases = cases_by_name(report)
        check(suite.tests == len(cases) > 0, f"hostile: {suite.tests} tests, {len(cases)} read")
    if check(os.path.exists(events), "hostile: no JSON file"):
        with open(events, "rb") as stream:
            for line in stream:
                try:
                    json.loads(line)
                except ValueError:
                    check(False, f"hostile: not JSON: {line!r}")


def check_without_retries(bin_dir, root):
    """Without the variable only the test with its own attribute is run again."""
    result = run(os.path.join(bin_dir, "ci_suite"), ["flaky"], {}, fresh_dir(root, "no_retries"))
    check("test ci::flaky::passes_second_time ... FAILED" in result.stdout, "without retries a flaky test passed")
    check("ci::flaky::passes_third_time (passed on attempt 3)" in result.stdout,
          f"the retries attribute did not apply:\n{result.stdout}")
    state = os.path.join(root, "no_retries")
    with open(os.path.join(state, "expected_panic_counts_runs")) as count:
        check(count.read() == "1", "a should-panic test that passed was run again")
    result = run(os.path.join(bin_dir, "ci_suite"), [], {"QUARV_TEST_RETRIES": "x1"}, fresh_dir(root, "bad"))
    check(result.returncode == 101 and result.stdout == "" and
          result.stderr == "error: QUARV_TEST_RETRIES is `x1`, should be an integer from 0 to 1000.\n",
          f"bad QUARV_TEST_RETRIES: {result.returncode} {result.stderr!r}")


def check_bazel(bin_dir, root):
    work = fresh_dir(root, "bazel")
    xml, premature, status = (os.path.join(work, n) for n in ("test.xml", "premature", "shard_status"))
    env = {"TESTBRIDGE_TEST_ONLY": "ci::flaky::", "XML_OUTPUT_FILE": xml, "TEST_PREMATURE_EXIT_FILE": premature,
           "TEST_TOTAL_SHARDS": "2", "TEST_SHARD_INDEX": "0", "TEST_SHARD_STATUS_FILE": status}
    result = run(os.path.join(bin_dir, "ci_suite"), [], env, fresh_dir(work, "state"))
    names = re.findall(r"^test (\S+)(?: - should panic)? \.\.\. ", result.stdout, re.M)
    check(names and all(n.startswith("ci::flaky::") for n in names), f"bazel: test filter ignored: {names}")
    check(os.path.exists(status), "bazel: shard status file not touched")
    check(not os.path.exists(premature), "bazel: premature-exit file left after a normal end")
    if check(os.path.exists(xml), "bazel: XML_OUTPUT_FILE not written"):
        validate(xml, "bazel")
        _, cases = cases_by_name(xml)
        check(sorted(name for _, name in cases) == sorted(n.split("::")[-1] for n in names),
              f"bazel: report holds {sorted(cases)} for run {names}")

    # A run that dies leaves the premature-exit file and no report, not even an old one.
    with open(xml, "w") as stale:
        stale.write("<stale/>")
    env = {"XML_OUTPUT_FILE": xml, "TEST_PREMATURE_EXIT_FILE": premature, "CI_SUITE_CRASH": "1",
           "QUARV_JSON_FILE": os.path.join(work, "events.json")}
    result = run(os.path.join(bin_dir, "ci_suite"), ["crashes_when_asked"], env, os.path.join(work, "state"))
    check(result.returncode != 0, "the crashing run succeeded")
    check(os.path.exists(premature), "premature-exit file missing after a crash")
    check(not os.path.exists(xml), "a stale report survived a crash")

    # A report that cannot be written fails the run, with the path in the message.
    bad = os.path.join(work, "missing", "r.xml")
    result = run(os.path.join(bin_dir, "ci_suite"), ["ci::passes"], {"QUARV_JUNIT_FILE": bad}, work)
    check(result.returncode == 101 and result.stderr.startswith(f"error: cannot write the JUnit report `{bad}`: "),
          f"unwritable report: {result.returncode} {result.stderr!r}")


def check_bazel_files():
    """BUILD.bazel and MODULE.bazel stay in step with the CMake build (there is no Bazel here)."""
    source = os.path.dirname(os.path.dirname(HERE))
    with open(os.path.join(source, "CMakeLists.txt")) as handle:
        version = re.search(r"project\(quarv VERSION ([0-9.]+)", handle.read()).group(1)
    with open(os.path.join(source, "MODULE.bazel")) as handle:
        module = handle.read()
    check(f'version = "{version}"' in module, f"MODULE.bazel does not say version {version}")
    with open(os.path.join(source, "BUILD.bazel")) as handle:
        build = handle.read()
    for target, source_file in (("quarv", None), ("main", "main/main.cpp"), ("main_isolated", "main/main_isolated.cpp")):
        check(f'name = "{target}"' in build, f"BUILD.bazel has no target {target}")
        if source_file:
            check(f'"{source_file}"' in build and os.path.exists(os.path.join(source, source_file)),
                  f"BUILD.bazel: {source_file}")


def colour_on_terminal(program, args, env_extra):
    """Runs the program on a pseudo-terminal; True when its output holds an escape sequence."""
    env = {k: v for k, v in os.environ.items() if not k.startswith(CLEARED)}
    env["TERM"] = "xterm-256color"
    env.update(env_extra)
    pid, fd = pty.fork()
    if pid == 0:
        os.execve(program, [program] + args, env)
    output = b""
    while True:
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        output += chunk
    os.waitpid(pid, 0)
    return b"\x1b[" in output


def check_no_color(bin_dir):
    program = os.path.join(bin_dir, "ci_suite")
    for args, env, expected in (([], {}, True), ([], {"NO_COLOR": "1"}, False), ([], {"NO_COLOR": ""}, True),
                                (["--color", "always"], {"NO_COLOR": "1"}, True)):
        got = colour_on_terminal(program, args + ["ci::passes"], env)
        check(got == expected, f"colour with {args} {env}: {got}, expected {expected}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin-dir", required=True)
    bin_dir = parser.parse_args().bin_dir
    with tempfile.TemporaryDirectory() as root:
        check_mixed_runs(bin_dir, root)
        check_hostile_names(bin_dir, root)
        check_without_retries(bin_dir, root)
        check_bazel(bin_dir, root)
    check_no_color(bin_dir)
    check_bazel_files()
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
