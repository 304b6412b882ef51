"""Plants known faults one at a time and checks that the tests notice each.

Every folder's tests/<folder>/plant_faults.py holds a list of faults and calls
main() here; run as a script, this one plants the faults of what the tests
stand on (display fixtures, processes left behind, server fixtures' ports). A fault is (what, file, text as it is, text with the fault, tests):
the tests that must fail are a ctest regex, or (build targets, ctest regex)
where a fault needs only some programs rebuilt. For each fault the source is changed, the
build brought up to date, the chosen tests run (display tests under Xvfb) and
the source restored; a fault that no test notices is a hole in the oracle.
Not run in CI: every fault rebuilds. It edits the checkout it lives in and
puts every file back, also when stopped.

    [PLANT_JOBS=n] python3 tests/<folder>/plant_faults.py [part of a fault's name]

The result of the last full run is kept in plant_faults.last beside the
folder's script.
"""
import json
import os
import pathlib
import re
import signal
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[2]
BUILD = ROOT / "build"
JOBS = os.environ.get("PLANT_JOBS", "4")  # a shared machine runs them with fewer
CONFIGURE = ["cmake", "-S", str(ROOT), "-B", str(BUILD), "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
             "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG", "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG",
             "-DCMAKE_C_COMPILER_LAUNCHER=ccache", "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"]
XVFB = [str(ROOT / "scripts/display-run")]


def _run(command, env=None):
    # Test output may hold Windows-1250 text.
    return subprocess.run(command, cwd=BUILD, capture_output=True, text=True, errors="replace", env=env)


def _build(targets):
    return _run(["cmake", "--build", ".", "-j", JOBS] + (["--target"] + targets if targets else []))


def _tested_programs(regex):
    """The programs of this build that the regex's tests run: a fault's own
    targets may leave out the test program, which would then test old code."""
    shown = _run(["ctest", "-R", regex, "--show-only=json-v1"])
    try:
        tests = json.loads(shown.stdout).get("tests", [])
    except ValueError:
        return []  # a regex ctest refuses runs no test, and is told so
    programs = set()
    for test in tests:
        for part in test.get("command", []):
            path = pathlib.Path(part)
            if path.is_absolute() and BUILD in path.parents and path.is_file() and os.access(path, os.X_OK):
                programs.add(str(path.relative_to(BUILD)))
    return sorted(programs)


def _tests(regex):
    """Runs the tests the regex names; returns (how many ran, names of those that failed,
    how many of their checks failed)."""
    plain = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    ctest = ["ctest", "-R", regex, "--timeout", "900", "--output-on-failure"]
    runs = [_run(ctest + ["-LE", "x11", "-j", JOBS], plain), _run(XVFB + ctest + ["-L", "x11"])]
    ran, failed, checks = 0, [], 0
    for result in runs:
        total = re.search(r"tests passed, \d+ tests failed out of (\d+)", result.stdout)
        ran += int(total.group(1)) if total else 0
        checks += len(re.findall(r": Failure$", result.stdout, re.M))
        # A parameterised test's line carries "  # GetParam() = ..." before its "(Failed)".
        failed += re.findall(r"^\s*\d+ - (\S+)", result.stdout.split("The following tests FAILED:")[-1],
                             re.M) if "The following tests FAILED:" in result.stdout else []
    return ran, failed, checks


def _plant(fault, targets):
    what, file, text, planted, regex = fault
    if isinstance(regex, tuple):
        targets, regex = regex
    path = ROOT / file
    source = path.read_text(encoding="utf-8")
    if source.count(text) != 1:
        return f"NOT PLANTED  {what}: the text is {source.count(text)} times in {file}", False
    start = time.time()
    path.write_text(source.replace(text, planted), encoding="utf-8")
    try:
        built = _build(targets + _tested_programs(regex) if targets else None)
        if built.returncode != 0:
            return f"NOT BUILT    {what}\n{built.stdout[-2000:]}", False
        ran, failed, checks = _tests(regex)
    finally:
        path.write_text(source, encoding="utf-8")
    seconds = f"{time.time() - start:.0f} s"
    if ran == 0:
        return f"NO TEST RAN  {what} ({regex})", False
    if not failed:
        return f"MISSED       {what} ({ran} tests of {regex} passed, {seconds})", False
    return f"caught       {what} ({len(failed)} of {ran} tests failed, {checks} checks, {seconds})", True


def main(script, faults, targets=None):
    """Plants each fault of the list whose name holds the script's argument."""
    # A stop by kill unwinds as Ctrl-C does, so the planted source is put back.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    only = sys.argv[1] if len(sys.argv) > 1 else ""
    if not (BUILD / "build.ninja").exists() and subprocess.run(CONFIGURE, capture_output=True).returncode != 0:
        sys.exit("plant_faults: the build could not be configured")
    chosen = [f for f in faults if only in f[0]]
    if not chosen:
        sys.exit(f"plant_faults: no fault's name holds {only!r}")
    lines, caught = [], 0
    for number, fault in enumerate(chosen, 1):
        line, noticed = _plant(fault, targets)
        caught += noticed
        lines.append(f"{number:2}. {line}")
        print(lines[-1], flush=True)
    _build(None)  # leave the build as the sources are
    summary = f"{caught} of {len(chosen)} planted faults caught"
    print(summary)
    if not only:
        pathlib.Path(script).with_name("plant_faults.last").write_text(
            f"Last run of {pathlib.Path(script).resolve().relative_to(ROOT)} ({time.strftime('%Y-%m-%d')}):\n" +
            "\n".join(lines) + "\n" + summary + "\n", encoding="utf-8")
    return 0 if caught == len(chosen) else 1


# (what, file, text as it is, text with the fault, ctest regex that must fail)
FAULTS = [
    ("a display fixture goes on after its display failed to open", "tests/platform/gui/x11_test_support.h",
     'ASSERT_NE(dpy_, nullptr) << "cannot open the X display "', 'EXPECT_NE(dpy_, nullptr) << "cannot open the X display "',
     r"^display_unreachable$"),
    ("opening the display waits for a frozen server far past its limit", "platform/gui/x11_open.cpp",
     "done.wait_for(guard, limit,", "done.wait_for(guard, limit * 100,", r"^DisplayServer\.AFrozen"),
    ("the display server resets when its last client leaves", "scripts/display-run",
     '-dpi 96 -noreset"', '-dpi 96"', r"^DisplayServer\."),
    ("openbox outlives the display test that started it", "tests/util/window_manager.h",
     "    ::kill(pid_, SIGTERM);\n    ::waitpid(pid_, nullptr, 0);\n", "", r"^(FolderDialogX11|FormPlacementX11)\."),
    ("the leftover check looks at no process", "tests/support/leftover_processes.cpp",
     "stat.started < own.started ||", "stat.started >= own.started ||", r"^LeftoverProcesses\."),
    ("the leftover check takes another test program's processes for its own", "tests/support/leftover_processes.cpp",
     "if (!HoldsEntry(environment, entry)) continue;",
     'if (environment.find("VX_TEST_PROCESS=") == std::string::npos) continue;', r"^LeftoverProcesses\."),
    ("the leftover check waits for any process with no environment", "tests/support/leftover_processes.cpp",
     "unsure += MayBeOurs(stat, own.started);", "unsure += 1;", r"^LeftoverProcesses\."),
    ("a MariaDB fixture whose port was taken gives up", "tests/fixtures/mariadb/start.sh",
     "grep -q 'Address already in use'", "grep -q 'Address taken'", r"^fixture_ports$"),
    ("a MariaDB fixture takes any failed start for a taken port", "tests/fixtures/mariadb/start.sh",
     "grep -q 'Address already in use'", "grep -q 'ERROR'", r"^fixture_ports$"),
    ("a PostgreSQL fixture whose port was taken gives up", "tests/fixtures/postgresql/start.sh",
     "grep -q 'could not bind .*Address already in use'", "grep -q 'could not bind .*Address taken'",
     r"^fixture_ports$"),
    ("a tray test ends a child that never started, and with it its whole process group", "tests/app/tray_x11_test.cpp",
     "    if (error == 0) children_.push_back(pid);", "    children_.push_back(pid);",
     (["test_app_tray_x11"], r"^display_unreachable$")),
    ("a failed build behind the test passes is taken for a good one", "scripts/builds_behind.sh",
     "then echo 0; else echo 1; fi", "then echo 0; else echo 0; fi", r"^builds_behind$"),
    ("a test's kept database client that ended is kept, and the next script runs nowhere",
     "tests/support/client_session.cpp",
     "    if (n <= 0) {  // the client ended, as one does at a failing statement\n      Stop();",
     "    if (n <= 0) {  // the client ended, as one does at a failing statement\n",
     (["test_support"], r"^ClientSession\.")),
    ("a test's kept database client gives a script's output with its end marker", "tests/support/client_session.cpp",
     "at != std::string::npos) return output.substr(0, at);", "at != std::string::npos) return output;",
     (["test_support"], r"^ClientSession\.")),
]

if __name__ == "__main__":
    sys.exit(main(__file__, FAULTS))
