#!/usr/bin/env python3
"""Runs a program on a pseudo-terminal and plays a script against it.

    terminal_session.py SCRIPT TRANSCRIPT -- PROGRAM ARGS...

The program is the session leader of a new pseudo-terminal, which is its
controlling terminal: a Ctrl+C typed there reaches it as SIGINT, and what it
asks on /dev/tty is asked there. SCRIPT holds one step a line:

    expect TEXT    waits until TEXT appears in the output after the point the
                   last expect matched (at most WAIT seconds, 20 unless the
                   environment sets TERMINAL_SESSION_WAIT)
    refuse TEXT    fails when TEXT appears in the output after that point
    send TEXT      types TEXT; \\n is Enter, \\x03 Ctrl+C
    touch PATH     creates the file PATH (a go-ahead for a helper of the test)
    signal NAME    sends the program the signal (TERM, HUP, ...)
    hangup         closes the terminal, as a closed terminal window does:
                   the program gets SIGHUP, and its terminal reads fail
    end CODE       waits for the program to end with exit code CODE

Everything the terminal showed is written to TRANSCRIPT. A step that fails
names itself and exits with 1.
"""

import os
import pty
import select
import signal
import sys
import time


def main():
    if len(sys.argv) < 5 or sys.argv[3] != "--":
        sys.exit("usage: terminal_session.py SCRIPT TRANSCRIPT -- PROGRAM ARGS...")
    script, transcript_path, argv = sys.argv[1], sys.argv[2], sys.argv[4:]
    wait = float(os.environ.get("TERMINAL_SESSION_WAIT", "20"))
    pid, master = pty.fork()
    if pid == 0:
        os.execvp(argv[0], argv)
    shown = bytearray()
    matched = 0

    hung_up = False

    def read_some(timeout):
        if hung_up:
            return False
        ready, _, _ = select.select([master], [], [], timeout)
        if not ready:
            return True
        try:
            data = os.read(master, 65536)
        except OSError:  # the program ended and closed the terminal
            return False
        if not data:
            return False
        shown.extend(data)
        return True

    def save():
        with open(transcript_path, "wb") as out:
            out.write(shown)

    def failed(step, why):
        save()
        sys.stderr.write("terminal session: %s: %s\n" % (step, why))
        try:
            os.kill(pid, 9)
        except ProcessLookupError:
            pass
        sys.exit(1)

    with open(script) as lines:
        steps = [line.rstrip("\n") for line in lines if line.strip()]
    for step in steps:
        verb, _, text = step.partition(" ")
        text = text.encode().decode("unicode_escape").encode("latin-1")
        if verb == "expect":
            deadline = time.monotonic() + wait
            while True:
                at = shown.find(text, matched)
                if at >= 0:
                    matched = at + len(text)
                    break
                left = deadline - time.monotonic()
                if left <= 0:
                    failed(step, "not shown within %g s" % wait)
                if not read_some(min(left, 0.2)):
                    if shown.find(text, matched) < 0:
                        failed(step, "the program ended first")
        elif verb == "refuse":
            read_some(0.2)
            if shown.find(text, matched) >= 0:
                failed(step, "shown")
        elif verb == "send":
            os.write(master, text)
        elif verb == "touch":
            open(text, "ab").close()
        elif verb == "signal":
            os.kill(pid, getattr(signal, "SIG" + text.decode()))
        elif verb == "hangup":
            os.close(master)
            hung_up = True
        elif verb == "end":
            deadline = time.monotonic() + wait
            while read_some(0.2):
                if time.monotonic() > deadline:
                    failed(step, "the program did not end within %g s" % wait)
            while True:
                done, status = os.waitpid(pid, os.WNOHANG)
                if done == pid:
                    break
                if time.monotonic() > deadline:
                    failed(step, "the program did not end within %g s" % wait)
                time.sleep(0.05)
            code = os.waitstatus_to_exitcode(status)
            if code != int(text):
                failed(step, "exit code %d" % code)
        else:
            failed(step, "unknown step")
    save()


if __name__ == "__main__":
    main()
