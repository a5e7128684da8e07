#!/usr/bin/env python3
"""The phone page in a real browser: Debian's Chromium, headless at a phone's
390x844, driven by Selenium, against the real planora-remote and the real
planora offscreen with the fake viewer (phone_page_rig.py). Pairing from the
QR code's address, a slot armed in the page that fires at its second, the
window's own message for a bad time, the English page, a browser that is not
paired and a device that is revoked; and axe-core's check of every screen
for WCAG A and AA.

Exits 77 (skipped) where Chromium, its driver or Selenium is missing.
"""

import argparse
import datetime
import json
import os
import shutil
import subprocess
import sys
import time
import unittest

# No __pycache__ in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from phone_page_rig import Rig, browser_missing, into_network_of_its_own, offers_from_lan, wait_until  # noqa: E402

ARGS = None
SKIP = 77


def parse_args():
    parser = argparse.ArgumentParser()
    for name in ("--planora", "--remote", "--fake-viewer", "--store", "--axe-lock", "--axe-dir"):
        parser.add_argument(name, required=True)
    args, rest = parser.parse_known_args()
    return args, rest


class PhonePage(unittest.TestCase):
    def setUp(self):
        from selenium.webdriver.common.by import By
        from selenium.webdriver.support.ui import Select

        self.By, self.Select = By, Select
        self.rig = Rig(ARGS.planora, ARGS.remote, ARGS.fake_viewer, ARGS.store)
        self.addCleanup(self.rig.close)

    # --- what a user does ----------------------------------------------------------

    def find(self, driver, css):
        return driver.find_element(self.By.CSS_SELECTOR, css)

    def shown(self, driver, css):
        elements = driver.find_elements(self.By.CSS_SELECTOR, css)
        return bool(elements) and elements[0].is_displayed()

    def wait_shown(self, driver, css, patience=20):
        self.assertTrue(wait_until(lambda: self.shown(driver, css), patience), css + " never shown")

    def owner(self, language="it-IT,it"):
        """The user's own page on the PC, opened from planora-remote's line."""
        driver = self.rig.browser(language)
        driver.get(self.rig.owner_line)
        self.wait_shown(driver, "#owner")
        return driver

    def new_pairing(self, owner):
        """A new pairing on the PC page: the address that its QR code holds,
        read back from the drawn code by an independent decoder where there
        is one, and the code to type."""
        self.find(owner, "#new-pairing").click()
        self.wait_shown(owner, "#qr svg")
        url = self.find(owner, "#qr").get_attribute("data-url")
        code = self.find(owner, "#ticket-code").text
        if shutil.which("zbarimg") and shutil.which("rsvg-convert"):
            svg = owner.execute_script("return document.querySelector('#qr svg').outerHTML")
            png = subprocess.run(["rsvg-convert", "-w", "400", "-b", "white"], input=svg.encode(),
                                 capture_output=True, check=True).stdout
            decoded = subprocess.run(["zbarimg", "--raw", "-q", "-"], input=png, capture_output=True)
            self.assertEqual(decoded.stdout.decode().strip(), url)
        return url, code

    def phone(self, url, name="living-room phone", language="it-IT,it"):
        """A phone that opens the QR code's address and pairs under `name`."""
        driver = self.rig.browser(language)
        driver.get(url)
        self.wait_shown(driver, "#pairing")
        self.assertFalse(self.shown(driver, "#code-field"), "the secret came with the address")
        self.assertNotIn("#", driver.current_url, "the secret is taken out of the address")
        device = self.find(driver, "#pair-device")
        device.clear()
        device.send_keys(name)
        self.find(driver, "#pair-form button[type=submit]").click()
        self.wait_shown(driver, "#slots li")
        return driver

    def open_slot(self, driver, slot):
        self.find(driver, "#slots button[data-slot='%d']" % slot).click()
        self.wait_shown(driver, "#editor")

    def type_time(self, driver, css, text):
        """Types "21:30:05" into the native picker, field by field, as the
        Italian browser's 24-hour picker takes it."""
        self.find(driver, css).send_keys(text.replace(":", ""))
        self.assertEqual(self.find(driver, css).get_attribute("value"), text)

    def save(self, driver):
        """Taps "Salva" and waits for the answer: saved, or a message."""
        self.find(driver, "#ed-save").click()
        answered = ("return document.querySelector('#ed-status').textContent.endsWith('.') || "
                    "[...document.querySelectorAll('#editor .error')].some(e => e.textContent)")
        self.assertTrue(wait_until(lambda: driver.execute_script(answered)))

    def history_lines(self, driver):
        # Read in one go: a refresh may replace the list at any moment.
        return driver.execute_script("return [...document.querySelectorAll('#history li')].map(li => li.textContent)")

    # --- the tests ------------------------------------------------------------------

    def test_a_phone_paired_from_the_qr_code_arms_slot_3_and_the_viewer_starts_at_its_second(self):
        self.rig.start_planora()
        self.rig.start_remote()
        owner = self.owner()
        url, _ = self.new_pairing(owner)
        self.assertTrue(url.startswith(self.rig.base + "/pair#"), url)
        phone = self.phone(url)

        # The next whole minute of the PC's clock, at least 20 s away: time to tap.
        now = datetime.datetime.now()
        start = (now + datetime.timedelta(seconds=80)).replace(second=0, microsecond=0)
        if start - now > datetime.timedelta(seconds=80):
            start -= datetime.timedelta(minutes=1)
        stop = start + datetime.timedelta(minutes=1)
        if start.date() != now.date() or stop.date() != now.date():
            self.skipTest("too close to midnight")
        self.open_slot(phone, 3)
        self.find(phone, "#ed-armed").click()
        name = self.find(phone, "#ed-name")
        name.clear()
        name.send_keys("film")
        self.type_time(phone, "#ed-start", start.strftime("%H:%M:%S"))
        self.type_time(phone, "#ed-stop", stop.strftime("%H:%M:%S"))
        self.find(phone, "#ed-filter").send_keys("rai")
        channels = self.Select(self.find(phone, "#ed-channel"))
        self.assertEqual([o.text for o in channels.options], ["", "RAI1", "RAI2", "RAI3"])
        channels.select_by_visible_text("RAI1")
        self.save(phone)
        self.assertEqual(self.find(phone, "#ed-status").text, "Salvato.")
        # The saved state, as the PC now holds it.
        self.assertTrue(self.find(phone, "#ed-armed").is_selected())
        self.assertEqual(self.find(phone, "#ed-name").get_attribute("value"), "film")
        self.assertEqual(self.find(phone, "#ed-start").get_attribute("value"), start.strftime("%H:%M:%S"))
        slot3 = self.rig.listing()["slots"][2]
        self.assertEqual((slot3["armed"], slot3["name"], slot3["start"], slot3["stop"], slot3["channel"]),
                         (True, "film", start.strftime("%H:%M:%S"), stop.strftime("%H:%M:%S"), "RAI1"))
        self.find(phone, "#ed-close").click()
        self.assertTrue(wait_until(lambda: "film" in self.find(phone, "#next").text, 15))
        self.assertIn("RAI1", self.find(phone, "#next").text)
        self.assertRegex(self.find(phone, "#next").text, r"tra ((\d+ h )?\d+ min|< 1 min)$")

        # The fake viewer starts at that second with the start's command line.
        self.assertTrue(wait_until(lambda: self.rig.launches(), (start - datetime.datetime.now()).seconds + 15))
        first = self.rig.launches()[0]
        self.assertIn(" Vidmora.exe [/Minimize] [/CH:RAI1] [/StartRecord:film__", first)
        self.assertTrue(first.endswith(".mpg]"), first)
        started = datetime.datetime.fromtimestamp(int(first.split(" ")[0]) // 1_000_000_000)
        self.assertEqual(started, start, first)
        # ... and the page shows the history's line, newest first.
        self.assertTrue(wait_until(lambda: any('slot 3 start "../Vidmora.exe"' in line
                                               for line in self.history_lines(phone)[:3]), 20),
                        self.history_lines(phone))
        self.assertTrue(any('slot 3 set from phone 1 "living-room phone"' in line for line in self.history_lines(phone)))

        # Revoked on the PC, the phone is sent back to pairing at its next look.
        owner.refresh()
        self.wait_shown(owner, "#devices button")
        self.assertIn("living-room phone", self.find(owner, "#devices").text)
        self.find(owner, "#devices button").click()
        self.assertTrue(wait_until(lambda: "living-room phone" not in self.find(owner, "#devices").text))
        self.wait_shown(phone, "#pairing", 25)
        self.assertFalse(self.shown(phone, "#schedule"))
        self.assertTrue(self.shown(phone, "#code-field"))

    def test_a_bad_time_shows_the_windows_message_and_changes_nothing(self):
        from selenium.webdriver.common.keys import Keys

        self.rig.start_planora()
        self.rig.set_slot(3, name="film", start="21:30", stop="23:00", channel="RAI1")
        self.rig.start_remote()
        owner = self.owner()
        phone = self.phone(self.new_pairing(owner)[0])
        before = self.rig.listing()["slots"]
        with open(self.rig.registry(), "rb") as registry:
            stored = registry.read()
        self.open_slot(phone, 3)
        self.find(phone, "#ed-armed").click()
        # A time left half typed: the picker holds no time at all.
        start = self.find(phone, "#ed-start")
        start.send_keys(Keys.BACKSPACE)
        self.assertEqual(start.get_attribute("value"), "")
        self.save(phone)
        self.assertEqual(self.find(phone, "#ed-start-error").text, "'' is not a valid time.")
        self.assertEqual(start.get_attribute("aria-invalid"), "true")
        self.assertEqual(self.find(phone, "#editor-error").text, "")
        self.assertEqual(self.find(phone, "#ed-status").text, "")
        self.assertEqual(self.rig.listing()["slots"], before)
        with open(self.rig.registry(), "rb") as registry:
            self.assertEqual(registry.read(), stored)
        # What the user typed stays through the page's refreshes.
        self.find(phone, "#ed-name").send_keys(" 2")
        time.sleep(11)
        self.assertEqual(self.find(phone, "#ed-name").get_attribute("value"), "film 2")
        self.assertTrue(self.find(phone, "#ed-armed").is_selected())
        # A name pasted with a right-to-left override: refused beside the name.
        self.find(phone, "#ed-name").send_keys("\u202egpm.exe")
        self.save(phone)
        self.assertEqual(self.find(phone, "#ed-name-error").text, "'name' holds a control character")
        self.assertEqual(self.find(phone, "#ed-name").get_attribute("aria-invalid"), "true")
        self.assertEqual(self.find(phone, "#editor-error").text, "")
        self.assertEqual(self.rig.listing()["slots"], before)
        with open(self.rig.registry(), "rb") as registry:
            self.assertEqual(registry.read(), stored)

    def test_a_pairing_that_100_wrong_codes_closed_says_so_on_the_phone(self):
        why = into_network_of_its_own()
        if why:
            self.skipTest(why)
        self.rig.start_remote()
        owner = self.owner()
        url, code = self.new_pairing(owner)
        # Three wrong codes from each of 33 hosts of the home network, and one more.
        wrong = code[:-1] + ("Y" if code.endswith("Z") else "Z")
        offers = [("10.213.10.%d" % (10 + i // 3), wrong) for i in range(100)]
        self.assertEqual(offers_from_lan(int(self.rig.base.rsplit(":", 1)[1]), offers), [401] * 100)
        # The phone with the QR code's address is refused, and told why in its own words.
        phone = self.rig.browser()
        phone.get(url)
        self.wait_shown(phone, "#pairing")
        self.find(phone, "#pair-form button[type=submit]").click()
        said = "L'abbinamento è stato chiuso dopo 100 codici sbagliati dalla rete: chiedi un nuovo abbinamento sul PC."
        self.assertTrue(wait_until(lambda: self.find(phone, "#pair-error").text == said),
                        self.find(phone, "#pair-error").text)
        self.assertFalse(self.shown(phone, "#schedule"))

    def test_an_unpaired_browser_sees_only_the_pairing(self):
        self.rig.start_planora()
        self.rig.start_remote()
        driver = self.rig.browser()
        for path in ("/", "/pair", "/pair#not-a-secret"):
            driver.get(self.rig.base + path)
            self.wait_shown(driver, "#pairing")
            self.assertFalse(self.shown(driver, "#schedule"))
            self.assertEqual(self.find(driver, "#slots").get_attribute("childElementCount"), "0")
            self.assertEqual(self.find(driver, "#history").get_attribute("childElementCount"), "0")
        # A wrong code: the server's answer under the form, and still nothing shown.
        self.wait_shown(driver, "#pair-form button")
        self.find(driver, "#pair-form button").click()
        self.assertTrue(wait_until(lambda: self.find(driver, "#pair-error").text))
        self.assertEqual(self.find(driver, "#pair-error").text, "Wrong, used or expired secret")
        self.find(driver, "#pair-code").send_keys("ABCD2345")
        self.find(driver, "#pair-form button").click()
        time.sleep(1)
        self.assertFalse(self.shown(driver, "#schedule"))
        # The typed code of a real pairing lets it in.
        _, code = self.new_pairing(self.owner())
        code_field = self.find(driver, "#pair-code")
        code_field.clear()
        code_field.send_keys(code.lower())
        self.find(driver, "#pair-form button").click()
        self.wait_shown(driver, "#slots li")
        self.assertFalse(self.shown(driver, "#owner"), "a phone has no PC page")

    def test_an_english_browser_gets_the_english_page(self):
        self.rig.start_planora()
        soon = datetime.datetime.now() + datetime.timedelta(hours=2, minutes=15, seconds=40)
        self.rig.set_slot(12, armed="yes", name="news", start=soon.strftime("%H:%M:%S"),
                          stop=(soon + datetime.timedelta(minutes=30)).strftime("%H:%M:%S"), channel="La 7")
        self.rig.start_remote()
        italian = self.rig.browser("it-IT,it,en")
        italian.get(self.rig.base + "/")
        self.wait_shown(italian, "#pairing")
        self.assertEqual(self.find(italian, "#pairing-title").text, "Collega questo telefono")
        self.assertEqual(italian.execute_script("return document.documentElement.lang"), "it")

        phone = self.phone(self.new_pairing(self.owner("en-GB,en,it"))[0], language="en-US,en,it")
        self.assertEqual(phone.execute_script("return document.documentElement.lang"), "en")
        self.assertEqual(self.find(phone, "#slots-title").text, "Slots")
        self.assertEqual(self.find(phone, "#history-title").text, "History")
        # Tonight at a glance: the next recording, and how far away it is.
        self.assertTrue(self.find(phone, "#next").text.startswith("news · La 7 · "), self.find(phone, "#next").text)
        self.assertTrue(self.find(phone, "#next").text.endswith(soon.strftime("%H:%M:%S") + " · in 2 h 15 min"),
                        self.find(phone, "#next").text)
        self.open_slot(phone, 7)
        self.assertEqual(self.find(phone, "#ed-save").text, "Save")
        self.assertEqual(self.find(phone, "#editor-kind").text, "Shut-down · daily")
        self.assertFalse(self.shown(phone, "#ed-name"))

    def test_no_wcag_a_or_aa_violations_on_any_screen(self):
        axe = install_axe()
        self.rig.start_planora()
        self.rig.set_slot(3, armed="yes", name="film", start="21:30", stop="23:00", channel="RAI1")
        self.rig.set_slot(12, armed="yes", name="tg", start="22:55", stop="23:30", channel="La 7")
        self.rig.set_slot(9, armed="yes", time="23:40")
        self.rig.start_remote()
        owner = self.owner()
        url, _ = self.new_pairing(owner)
        phone = self.phone(url)
        self.check(axe, owner, "the PC page with its QR code")
        self.check(axe, phone, "the phone page")
        self.open_slot(phone, 3)
        self.check(axe, phone, "the slot editor")
        self.find(phone, "#ed-close").click()
        self.open_slot(phone, 9)
        self.check(axe, phone, "a run-file slot's editor")
        stranger = self.rig.browser()
        stranger.get(self.rig.base + "/pair")
        self.wait_shown(stranger, "#pairing")
        self.check(axe, stranger, "the pairing page")
        for driver in (owner, phone, stranger):
            self.assertNoScriptOrPolicyErrors(driver)

    def test_banners_say_what_goes_wrong_and_the_history_marks_failures(self):
        self.rig.start_planora()
        self.rig.start_remote()
        phone = self.phone(self.new_pairing(self.owner())[0])
        self.assertEqual(self.find(phone, "#banners").text, "")
        # A run file that is not there, due in two seconds.
        due = (datetime.datetime.now() + datetime.timedelta(seconds=2)).strftime("%H:%M:%S")
        self.rig.set_slot(10, armed="yes", file="missing.bat", time=due)
        self.assertTrue(wait_until(lambda: any("run-file" in line for line in self.rig.listing()["history"])))
        phone.refresh()
        self.wait_shown(phone, "#history li.failed")
        failed = self.find(phone, "#history li.failed").text
        self.assertTrue(failed.startswith("non riuscito:"), failed)
        self.assertIn('slot 10 run-file "missing.bat" failed', failed)
        self.assertIn("Un avvio non è riuscito nelle ultime 24 ore: ", self.find(phone, "#banners").text)
        # planora ends: the page says so at its next look, and a change is refused.
        self.rig.processes[0].kill()
        self.rig.processes[0].wait()
        self.assertTrue(wait_until(lambda: "planora non è in esecuzione" in self.find(phone, "#banners").text, 15))
        self.open_slot(phone, 3)
        self.find(phone, "#ed-armed").click()
        self.save(phone)
        self.assertEqual(self.find(phone, "#editor-error").text, "planora is not running: nothing is set")
        self.assertNoScriptOrPolicyErrors(phone)

    def test_the_banner_counts_a_start_that_a_gap_left_out(self):
        # Gaps written by an earlier run: a start left out 25 hours ago, one an
        # hour ago, and, newest, a shut-down left out (no recording lost).
        def gap(hours_ago, account):
            moment = datetime.datetime.now().astimezone() - datetime.timedelta(hours=hours_ago)
            return moment.strftime("%Y-%m-%d %H:%M:%S %z") + " gap of 28800 s (resume): " + account + "\n"

        os.makedirs(os.path.dirname(self.rig.history()), exist_ok=True)
        with open(self.rig.history(), "w") as history:
            history.write(gap(25, "replayed: nothing; not replayed: slot 5 start and stop (disarmed)"))
            history.write(gap(1, "replayed: slot 11 start; not replayed: slot 7 shut-down, slot 3 start and stop (disarmed)"))
            history.write(gap(0.5, "replayed: nothing; not replayed: slot 7 shut-down, slot 2 stop (disarmed)"))
        self.rig.start_planora()
        self.rig.start_remote()
        phone = self.phone(self.new_pairing(self.owner())[0])
        self.wait_shown(phone, "#history li.failed")
        banner = self.find(phone, "#banners").text
        self.assertIn("Un avvio non è riuscito nelle ultime 24 ore: ", banner)
        self.assertIn("slot 3 start and stop (disarmed)", banner)
        failed = [line for line in phone.execute_script(
            "return [...document.querySelectorAll('#history li.failed')].map(li => li.textContent)")]
        self.assertEqual(len(failed), 2, failed)
        self.assertNoScriptOrPolicyErrors(phone)

    def test_the_keyboard_alone_keeps_its_place_through_refreshes(self):
        from selenium.webdriver.common.keys import Keys

        self.rig.start_planora()
        self.rig.start_remote()
        phone = self.phone(self.new_pairing(self.owner())[0])
        focused = "return document.activeElement.dataset.slot || document.activeElement.id"
        self.find(phone, "#slots button[data-slot='4']").send_keys(Keys.TAB)
        self.assertEqual(phone.execute_script(focused), "5")
        # A change on the PC redraws the list at the next refresh: the focus stays.
        self.rig.set_slot(12, armed="yes", name="tg", start="20:00", stop="20:30", channel="RAI2")
        self.assertTrue(wait_until(lambda: "tg" in self.find(phone, "#slots").text, 15))
        self.assertEqual(phone.execute_script(focused), "5")
        # Enter opens the editor on its first control; Escape goes back to the slot.
        phone.switch_to.active_element.send_keys(Keys.ENTER)
        self.wait_shown(phone, "#editor")
        self.assertEqual(phone.execute_script(focused), "ed-armed")
        phone.switch_to.active_element.send_keys(Keys.SPACE)
        self.assertTrue(self.find(phone, "#ed-armed").is_selected())
        phone.switch_to.active_element.send_keys(Keys.ESCAPE)
        self.assertTrue(wait_until(lambda: not self.shown(phone, "#editor")))
        self.assertEqual(phone.execute_script(focused), "5")
        self.assertFalse(self.rig.listing()["slots"][4]["armed"], "nothing saved without Salva")

    def assertNoScriptOrPolicyErrors(self, driver):
        """Nothing that the page's script threw, and nothing that the
        server's Content-Security-Policy refused."""
        for entry in driver.get_log("browser"):
            message = entry["message"]
            self.assertFalse("Content Security Policy" in message or "Uncaught" in message, message)

    def check(self, axe, driver, what):
        driver.execute_script(axe)
        driver.set_script_timeout(30)
        result = driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "axe.run(document, {runOnly: {type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', "
            "'wcag22aa']}}).then(r => done(r.violations.map(v => ({id: v.id, help: v.help, "
            "nodes: v.nodes.map(n => n.target.join(' '))}))), e => done([{id: 'error', help: String(e)}]));")
        self.assertEqual(result, [], what + ": " + json.dumps(result, indent=1))


def install_axe():
    """axe-core as tests/axe/package-lock.json pins it (version and
    integrity), installed by npm ci into the build folder once."""
    script = os.path.join(ARGS.axe_dir, "node_modules", "axe-core", "axe.min.js")
    lock = os.path.join(ARGS.axe_lock, "package-lock.json")
    installed = os.path.join(ARGS.axe_dir, "package-lock.json")
    def text(path):
        with open(path) as file:
            return file.read()

    if not os.path.exists(script) or not os.path.exists(installed) or text(installed) != text(lock):
        os.makedirs(ARGS.axe_dir, exist_ok=True)
        for name in ("package.json", "package-lock.json"):
            shutil.copy(os.path.join(ARGS.axe_lock, name), os.path.join(ARGS.axe_dir, name))
        subprocess.run(["npm", "ci", "--no-audit", "--no-fund", "--ignore-scripts"], cwd=ARGS.axe_dir, check=True)
    return text(script)


if __name__ == "__main__":
    ARGS, rest = parse_args()
    missing = browser_missing()
    if missing:
        print("skipped: " + missing)
        sys.exit(SKIP)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
