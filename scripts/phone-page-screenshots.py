#!/usr/bin/python3
"""Takes the phone page's screenshots in docs/ with headless Chromium, from the
real planora-remote and the real planora (offscreen, with the fake viewer)
of BUILD (build/ by default), a sample schedule set through planora --set:

  docs/phone-page.png         the phone page, 390x844
  docs/phone-page-editor.png  slot 3's editor
  docs/phone-page-pairing.png the pairing page of a phone with no session
  docs/phone-page-pc.png      the user's own page on the PC with a new pairing's QR code

usage: scripts/phone-page-screenshots.py [BUILD]
Needs chromium, chromium-driver and python3-selenium (scripts/install-deps.sh).
"""

import datetime
import os
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
top = os.path.dirname(here)
# No __pycache__ in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(top, "tests", "remote"))
from phone_page_rig import Rig, browser_missing, wait_until  # noqa: E402


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(top, "build"))
    missing = browser_missing()
    if missing:
        sys.exit("phone-page-screenshots: " + missing)
    from selenium.webdriver.common.by import By

    rig = Rig(os.path.join(build, "scheduler", "planora"), os.path.join(build, "remote", "programs", "planora-remote"),
              os.path.join(build, "tests", "scheduler", "fake_viewer"),
              os.path.join(build, "tests", "remote", "store_new_schedule"))
    try:
        rig.start_planora()
        # A few launches for the history: a recording started and stopped, a
        # file that is not there.
        soon = datetime.datetime.now() + datetime.timedelta(seconds=3)
        at = lambda delta: (soon + datetime.timedelta(seconds=delta)).strftime("%H:%M:%S")  # noqa: E731
        rig.set_slot(1, armed="yes", name="prova", start=at(0), stop=at(1), channel="RAI3")
        rig.set_slot(10, armed="yes", file="backup.bat", time=at(1))
        wait_until(lambda: len(rig.launches()) >= 2 and "run-file" in "".join(rig.listing()["history"]), 15)
        rig.set_slot(3, armed="yes", name="film", start="21:30", stop="23:00", channel="RAI1")
        rig.set_slot(4, armed="yes", name="partita", start="22:45", stop="00:30", channel="RAI2")
        rig.set_slot(12, armed="yes", name="tg sera", start="20:00", stop="20:30", channel="La 7")
        rig.set_slot(7, armed="yes", time="01:30")
        rig.set_slot(8, armed="no", time="07:00")
        rig.start_remote()

        owner = rig.browser(width=800, height=900)
        owner.get(rig.owner_line)
        wait_until(lambda: owner.find_element(By.ID, "owner").is_displayed())
        owner.find_element(By.ID, "new-pairing").click()
        wait_until(lambda: owner.find_elements(By.CSS_SELECTOR, "#qr svg"))
        url = owner.find_element(By.ID, "qr").get_attribute("data-url")
        owner.save_screenshot(os.path.join(top, "docs", "phone-page-pc.png"))

        stranger = rig.browser()
        stranger.get(rig.base + "/pair")
        wait_until(lambda: stranger.find_element(By.ID, "pairing").is_displayed())
        stranger.save_screenshot(os.path.join(top, "docs", "phone-page-pairing.png"))

        phone = rig.browser()
        phone.get(url)
        wait_until(lambda: phone.find_element(By.ID, "pairing").is_displayed())
        phone.find_element(By.CSS_SELECTOR, "#pair-form button[type=submit]").click()
        wait_until(lambda: phone.find_elements(By.CSS_SELECTOR, "#slots li"))
        time.sleep(0.5)
        phone.save_screenshot(os.path.join(top, "docs", "phone-page.png"))
        phone.find_element(By.CSS_SELECTOR, "#slots button[data-slot='3']").click()
        wait_until(lambda: phone.find_element(By.ID, "editor").is_displayed())
        phone.find_element(By.ID, "ed-filter").send_keys("rai")
        time.sleep(0.3)
        phone.save_screenshot(os.path.join(top, "docs", "phone-page-editor.png"))
    finally:
        rig.close()


if __name__ == "__main__":
    main()
