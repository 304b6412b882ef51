#!/usr/bin/env python3
"""Runs the display test programs with DISPLAY naming no X server: each of
their tests must fail by its own name, and none may crash the program (a
fixture that goes on after its display failed to open would use a null
display). Left out: the tests that start an X server of their own, and the
form renderer's, which draws on the window layer's headless screen when no
display answers.

Usage: display_unreachable.py PROGRAM...
"""
import os
import re
import subprocess
import sys

LEFT_OUT = ['RealTrayTest.*', '*TrayAtAnEdgeTest*', 'RenderForm.*']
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


def check(program, display):
    """The faults of one program's run, as lines."""
    env = dict(os.environ, DISPLAY=display)
    run = subprocess.run([program, '--gtest_filter=-' + ':'.join(LEFT_OUT)], env=env, capture_output=True,
                         text=True, errors='replace', timeout=LIMIT_S)
    name = os.path.basename(program)
    faults = []
    if run.returncode < 0:
        faults.append('%s: ended by signal %d' % (name, -run.returncode))
    started = re.findall(r'^\[ RUN      \] (\S+)$', run.stdout, re.M)
    failed = set(re.findall(r'^\[  FAILED  \] (\S+) \(', run.stdout, re.M))
    for test in started:
        if test not in failed:
            faults.append('%s: %s did not fail' % (name, test))
    if faults:
        faults.append(run.stdout[-3000:] + run.stderr[-2000:])
    return faults


def main():
    display = unused_display()
    faults = []
    for program in sys.argv[1:]:
        faults += check(program, display)
    print('\n'.join(faults) if faults else
          'every test of %d display programs failed by name on %s' % (len(sys.argv) - 1, display))
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
