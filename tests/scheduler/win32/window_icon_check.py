#!/usr/bin/env python3
"""The running planora.exe shows planora's icon: the X window that Wine makes
for it carries, in _NET_WM_ICON, the pictures of planora.ico at the large and
the small icon size (32 and 16), pixel for pixel, as the window class took
them from the program's resources. Another Windows process cannot read a
window class's icons under Wine, so the check reads them from the display.

usage: window_icon_check.py PLANORA_EXE PLANORA_ICO
Runs in the Wine prefix and on the display of the environment (WINEPREFIX,
DISPLAY), with no other planora.exe running there.
"""
import os
import re
import subprocess
import sys
import tempfile
import time

TITLE = "Vidmora Scheduler"
PATIENCE_SECONDS = 60


def window_ids():
    """The X windows of planora.exe's main window, of any process."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    return [line.split()[0] for line in tree.splitlines() if f'"{TITLE}' in line]


def process_of(window):
    out = subprocess.run(["xprop", "-id", window, "_NET_WM_PID"], capture_output=True, text=True).stdout
    found = re.search(r"= (\d+)", out)
    return int(found.group(1)) if found else None


def wait_for(condition):
    deadline = time.monotonic() + PATIENCE_SECONDS
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return False


def window_icons(window):
    """The icons of `window`, as {(width, height): [ARGB pixel, ...]}."""
    out = subprocess.run(["xprop", "-id", window, "-notype", "-f", "_NET_WM_ICON", "32c", " = $0+\n",
                          "_NET_WM_ICON"], capture_output=True, text=True).stdout
    if "=" not in out:
        return {}
    numbers = [int(n) for n in re.findall(r"\d+", out.split("=", 1)[1])]
    icons, i = {}, 0
    while i + 2 <= len(numbers):
        width, height = numbers[i], numbers[i + 1]
        icons[(width, height)] = numbers[i + 2:i + 2 + width * height]
        i += 2 + width * height
    return icons


def ico_picture(ico, size, folder):
    """The picture of `size` in the .ico file, as ARGB pixels."""
    png = os.path.join(folder, f"{size}.png")
    subprocess.run(["icotool", "-x", "-w", str(size), "-o", png, ico], check=True)
    rgba = subprocess.run(["convert", png, "rgba:-"], capture_output=True, check=True).stdout
    return [rgba[k + 3] << 24 | rgba[k] << 16 | rgba[k + 1] << 8 | rgba[k + 2] for k in range(0, len(rgba), 4)]


def main():
    exe, ico = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="planora-icon.") as folder:
        work = os.path.join(folder, "work")
        os.mkdir(work)
        # A copy that an earlier test ended may still be closing its window.
        if not wait_for(lambda: not window_ids()):
            print("another planora.exe's window stays open", file=sys.stderr)
            return 1
        program = subprocess.Popen(["wine", exe], cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            # Wine names the program's process (the one started here) on its windows.
            icons = {}

            def has_both_icons():
                nonlocal icons
                own = [w for w in window_ids() if process_of(w) == program.pid]
                icons = window_icons(own[0]) if own else {}
                return (32, 32) in icons and (16, 16) in icons

            wait_for(has_both_icons)
            failures = []
            for size in (32, 16):
                if (size, size) not in icons:
                    failures.append(f"the window has no {size}x{size} icon (it has {sorted(icons)})")
                elif icons[(size, size)] != ico_picture(ico, size, folder):
                    failures.append(f"the window's {size}x{size} icon is not planora's")
            for failure in failures:
                print(failure, file=sys.stderr)
            return 1 if failures else 0
        finally:
            program.terminate()
            program.wait()


if __name__ == "__main__":
    sys.exit(main())
