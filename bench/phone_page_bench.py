#!/usr/bin/python3
"""The phone page's cost in headless Chromium (390x844), against the real
planora-remote and the real planora offscreen of BUILD (build/ by default)
with a sample schedule and a history of 50 lines:

  first load   the bytes of every response of a first load (the page, its
               style sheet, script and icon, the schedule, the devices'
               look-up), as bodies and as sent (headers included)
  refresh      the bytes of one poll of /api/schedule, as sent
  first screen the time from the navigation's start to the first complete
               screen (the page's "planora-ready" mark), over RUNS loads
               (20 by default): median, p90 and max

usage: bench/phone_page_bench.py [BUILD] [RUNS]
"""

import datetime
import os
import statistics
import sys

here = os.path.dirname(os.path.abspath(__file__))
top = os.path.dirname(here)
# No __pycache__ in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(top, "tests", "remote"))
from phone_page_rig import Rig, browser_missing, wait_until  # noqa: E402

ENTRIES = """return [performance.getEntriesByType('navigation')[0],
                     ...performance.getEntriesByType('resource')].map(e => ({
    name: new URL(e.name).pathname, sent: e.transferSize, body: e.encodedBodySize, end: e.responseEnd}))"""
READY = "const m = performance.getEntriesByName('planora-ready'); return m.length ? m[0].startTime : null"


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(top, "build"))
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    missing = browser_missing()
    if missing:
        sys.exit("phone_page_bench: " + missing)
    from selenium.webdriver.common.by import By

    rig = Rig(os.path.join(build, "scheduler", "planora"), os.path.join(build, "remote", "programs", "planora-remote"),
              os.path.join(build, "tests", "scheduler", "fake_viewer"),
              os.path.join(build, "tests", "remote", "store_new_schedule"))
    try:
        rig.start_planora()
        rig.set_slot(3, armed="yes", name="film", start="21:30", stop="23:00", channel="RAI1")
        rig.set_slot(4, armed="yes", name="partita", start="22:45", stop="00:30", channel="RAI2")
        rig.set_slot(12, armed="yes", name="tg sera", start="20:00", stop="20:30", channel="La 7")
        rig.set_slot(7, armed="yes", time="01:30")
        # A full history: 50 lines of changes (the JSON carries the newest 50).
        for n in range(50):
            rig.set_slot(13, device="living-room phone", name="serie %d" % n)
        rig.start_remote()
        owner = rig.browser()
        owner.get(rig.owner_line)
        wait_until(lambda: owner.find_element(By.ID, "owner").is_displayed())
        owner.find_element(By.ID, "new-pairing").click()
        wait_until(lambda: owner.find_elements(By.CSS_SELECTOR, "#qr svg"))
        url = owner.find_element(By.ID, "qr").get_attribute("data-url")

        phone = rig.browser()
        phone.get(url)
        wait_until(lambda: phone.find_element(By.ID, "pairing").is_displayed())
        phone.find_element(By.CSS_SELECTOR, "#pair-form button[type=submit]").click()
        wait_until(lambda: phone.find_elements(By.CSS_SELECTOR, "#slots li"))

        times = []
        first = None
        for _ in range(runs):
            phone.get(rig.base + "/")
            wait_until(lambda: phone.execute_script(READY) is not None, 10, 0.01)
            ready = phone.execute_script(READY)
            times.append(ready)
            if first is None:
                wait_until(lambda: len(phone.execute_script(ENTRIES)) >= 6, 5, 0.01)
                first = phone.execute_script(ENTRIES)
                icon = phone.execute_async_script("const done = arguments[arguments.length - 1];"
                                                  "fetch('/icon.svg').then(r => r.text()).then(t => done(t.length))")
        # One poll, while the page stays on screen.
        wait_until(lambda: sum(e["name"] == "/api/schedule" for e in phone.execute_script(ENTRIES)) >= 2, 15)
        polls = [e for e in phone.execute_script(ENTRIES) if e["name"] == "/api/schedule"]

        print("first load (%s):" % datetime.date.today())
        for e in first:
            print("  %-16s %6d B body  %6d B sent" % (e["name"], e["body"], e["sent"]))
        # The tab's icon, which the browser fetches outside the page's timing.
        print("  %-16s %6d B body" % ("/icon.svg", icon))
        print("  %-16s %6d B body  %6d B sent (the icon's body counted in both)" % (
            "total", sum(e["body"] for e in first) + icon, sum(e["sent"] for e in first) + icon))
        print("refresh: /api/schedule %d B body, %d B sent" % (polls[-1]["body"], polls[-1]["sent"]))
        times.sort()
        print("first complete screen over %d loads: median %.0f ms, p90 %.0f ms, max %.0f ms" %
              (runs, statistics.median(times), times[int(0.9 * (runs - 1))], times[-1]))
    finally:
        rig.close()


if __name__ == "__main__":
    main()
