#!/usr/bin/env python3
"""Where the session's credential goes, in a real browser: Debian's headless
Chromium, logged in as the user on the PC and as a paired phone, then sent
to a page that another program serves on another port of the same loopback
address (another local account could run one). Whatever that program
receives, in the requests' headers or in what its page can read in the
browser, is replayed to planora-remote, as a Bearer token and as the old
session cookie: it must open nothing (401).

Exits 77 (skipped) where Chromium, its driver or Selenium is missing.
"""

import http.client
import http.server
import os
import re
import sys
import threading
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import phone_page_browser_test as page  # noqa: E402
from phone_page_rig import browser_missing, wait_until  # noqa: E402

# The other program's page: it reports what the browser lets it read.
SNOOP = """<!doctype html><title>other</title><script>
const seen = {cookie: document.cookie, local: {...localStorage}, session: {...sessionStorage}};
fetch("/report", {method: "POST", body: JSON.stringify(seen)});
</script>"""


class Listener:
    """An HTTP server on another loopback port that keeps every request's
    headers and every report of its page."""

    def __init__(self):
        self.headers = []
        self.reports = []
        listener = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                listener.headers.append(dict(self.headers.items()))
                body = SNOOP.encode()
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def do_POST(self):
                listener.headers.append(dict(self.headers.items()))
                length = int(self.headers.get("Content-Length", "0"))
                listener.reports.append(self.rfile.read(length).decode())
                self.send_response(204)
                self.end_headers()

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def words(self):
        """Every word of what it received that could be a credential."""
        texts = [value for headers in self.headers for value in headers.values()] + self.reports
        return {word for text in texts for word in re.split(r"[\s;,=:\"'{}\[\]]+", text) if len(word) >= 16}

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Credentials(unittest.TestCase):
    # The phone page test's own ways of a user, without its tests.
    setUp = page.PhonePage.setUp
    find, shown, wait_shown = page.PhonePage.find, page.PhonePage.shown, page.PhonePage.wait_shown
    owner, new_pairing, phone = page.PhonePage.owner, page.PhonePage.new_pairing, page.PhonePage.phone

    def visit_the_other_port(self, driver):
        listener = Listener()
        self.addCleanup(listener.close)
        driver.get(listener.url)
        self.assertTrue(wait_until(lambda: listener.reports), "the other page reported nothing")
        return listener

    def assertNothingOpens(self, listener, what):
        port = int(self.rig.base.rsplit(":", 1)[1])
        # The whole Cookie headers as they came, and each word alone.
        cookies = [h["Cookie"] for h in listener.headers if "Cookie" in h]
        tries = [("Cookie", c) for c in cookies]
        for word in listener.words():
            tries += [("Authorization", "Bearer " + word), ("Cookie", "planora_session=" + word)]
        self.assertTrue(listener.headers, what + ": the page was never asked for")
        for name, value in tries:
            for method, path in (("GET", "/api/schedule"), ("POST", "/api/pairing")):
                connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
                headers = {"Host": "127.0.0.1:%d" % port, name: value}
                if method == "POST":
                    headers.update({"Origin": "http://127.0.0.1:%d" % port, "X-Planora": "1",
                                    "Content-Type": "application/json"})
                connection.request(method, path, body="{}" if method == "POST" else None, headers=headers)
                status = connection.getresponse().status
                connection.close()
                self.assertEqual(status, 401, "%s: %s %s with %s: %s" % (what, method, path, name, value))

    def test_the_owners_credential_reaches_no_other_port(self):
        self.rig.start_planora()
        self.rig.start_remote()
        owner = self.owner()
        listener = self.visit_the_other_port(owner)
        self.assertNothingOpens(listener, "the owner")
        # The tab keeps its own session: back on planora-remote's page, still in.
        owner.get(self.rig.base + "/")
        self.wait_shown(owner, "#owner")

    def test_a_phones_credential_reaches_no_other_port(self):
        self.rig.start_planora()
        self.rig.start_remote()
        owner = self.owner()
        url, _ = self.new_pairing(owner)
        phone = self.phone(url)
        listener = self.visit_the_other_port(phone)
        self.assertNothingOpens(listener, "the phone")
        # The phone keeps its session for good: a new visit is still in.
        phone.get(self.rig.base + "/")
        self.wait_shown(phone, "#slots li")
        self.assertFalse(self.shown(phone, "#owner"))


if __name__ == "__main__":
    page.ARGS, rest = page.parse_args()
    missing = browser_missing()
    if missing:
        print("skipped: " + missing)
        sys.exit(page.SKIP)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
