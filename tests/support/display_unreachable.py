#!/usr/bin/env python3
"""Runs the display test programs with DISPLAY naming no X server: each of
their tests must fail by its own name, and none may crash the program (a
fixture that goes on after its display failed to open would use a null
display). The tests that start an X server of their own run where no X
server can start (Xvfb missing from PATH), to the same end: a child that
never started must not be taken for one to end at teardown. Left out: the
form renderer's tests, which draw on the window layer's headless screen when
no display answers. Each program runs in a session of its own, so a test
that signals its whole process group reaches no further.

Usage: display_unreachable.py PROGRAM...
"""
import os
import re
import subprocess
import sys
import tempfile

OWN_SERVER = ['RealTrayTest.*', '*TrayAtAnEdgeTest*']
HEADLESS = ['RenderForm.*']
LIMIT_S = 300


def unused_display():
    """A display number with no server: no lock file, socket or TCP listener."""
    listening = open('/proc/net/unix').read() + open('/proc/net/tcp').read()
    for number in range(5000, 6000):
        socket = '/tmp/.X11-unix/X%d' % number
        port = ':%04X 00000000:0000 0A' % (6000 + number)
        if not os.path.exists('/tmp/.X%d-lock' % number) and socket not in listening and port not in listening:
            return ':%d' % number
    sys.exit('no unused display number between :5000 and :5999')


def path_without(program, folder):
    """A PATH of one folder that links every program of PATH but the one named."""
    for place in os.environ['PATH'].split(':'):
        if not os.path.isdir(place):
            continue
        for entry in os.scandir(place):
            link = os.path.join(folder, entry.name)
            if entry.name != program and not os.path.lexists(link):
                os.symlink(entry.path, link)
    return folder


def check(program, gtest_filter, env):
    """The faults of one program's run of the filter's tests, as lines."""
    run = subprocess.run([program, '--gtest_filter=' + gtest_filter], env=dict(os.environ, **env),
                         capture_output=True, text=True, errors='replace', timeout=LIMIT_S,
                         start_new_session=True)
    name = os.path.basename(program)
    faults = []
    if run.returncode < 0:
        faults.append('%s: ended by signal %d' % (name, -run.returncode))
    started = re.findall(r'^\[ RUN      \] (\S+)$', run.stdout, re.M)
    failed = set(re.findall(r'^\[  FAILED  \] ([^\s,]+)', run.stdout, re.M))  # a parameterised name ends at its comma
    for test in started:
        if test not in failed:
            faults.append('%s: %s did not fail' % (name, test))
    if faults:
        faults.append(run.stdout[-3000:] + run.stderr[-2000:])
    return faults


def main():
    display = unused_display()
    faults = []
    with tempfile.TemporaryDirectory() as folder:
        no_xvfb = {'PATH': path_without('Xvfb', folder)}
        for program in sys.argv[1:]:
            faults += check(program, '-' + ':'.join(OWN_SERVER + HEADLESS), {'DISPLAY': display})
            faults += check(program, ':'.join(OWN_SERVER), no_xvfb)
    print('\n'.join(faults) if faults else
          'every test of %d display programs failed by name on %s, or without Xvfb' % (len(sys.argv) - 1, display))
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
