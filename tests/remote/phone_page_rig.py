"""The real planora (offscreen, with the fake viewer) and the real
planora-remote in a folder of their own, and headless Chromium to look at the
phone page: shared by the browser tests, the screenshots and the bench.

The folder is laid out as planora's own process tests lay it out: the fake
viewer one folder up as "../Vidmora.exe", a fake "spegni" and the channel
list in the working folder, the registry and the history inside the folder,
a runtime folder of its own for the copy's socket, no system bus.
"""

import ctypes
import glob
import json
import os
import shutil
import signal
import subprocess
import tempfile
import time


def browser_missing():
    """Why the browser cannot run here, or None."""
    for program in ("chromium", "chromedriver"):
        if shutil.which(program) is None:
            return program + " is not installed"
    try:
        import selenium  # noqa: F401
    except ImportError:
        return "python3-selenium is not installed"
    return None


def wait_until(done, patience=20.0, step=0.05):
    """Waits until done() holds; whether it did within `patience` seconds."""
    deadline = time.monotonic() + patience
    while not done():
        if time.monotonic() >= deadline:
            return False
        time.sleep(step)
    return True


CLONE_NEWNET = 0x40000000


def _ip(*args):
    return subprocess.run(["ip", *args], capture_output=True).returncode


def into_network_of_its_own():
    """Moves this process (and what it starts from then on) into a network
    namespace of its own with loopback up; why not, or None when it did."""
    if os.geteuid() != 0:
        return "network namespaces need root"
    if shutil.which("ip") is None or shutil.which("unshare") is None:
        return "ip or unshare (iproute2, util-linux) is not installed"
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.unshare(CLONE_NEWNET) != 0:
        return "no network namespace: " + os.strerror(ctypes.get_errno())
    return None if _ip("link", "set", "lo", "up") == 0 else "cannot bring lo up"


# Offers each secret as a host of the home network would: from its own
# address, to the server across the link; prints the statuses as JSON.
_OFFERS = r"""
import http.client, json, sys, time
server, port, offers = sys.argv[1], int(sys.argv[2]), json.loads(sys.argv[3])
statuses = []
for source, secret in offers:
    body = json.dumps({"secret": secret, "device": "phone"})
    headers = {"Origin": "http://%s:%d" % (server, port), "X-Planora": "1", "Content-Type": "application/json"}
    for attempt in range(50):  # the link may take a moment to carry its first packets
        try:
            connection = http.client.HTTPConnection(server, port, timeout=5, source_address=(source, 0))
            connection.request("POST", "/api/session", body, headers)
            statuses.append(connection.getresponse().status)
            connection.close()
            break
        except OSError:
            time.sleep(0.1)
    else:
        statuses.append(0)
print(json.dumps(statuses))
"""


def offers_from_lan(port, offers, server="10.213.10.1"):
    """Each (host, secret) of `offers` offered to planora-remote on `port`
    by that host (10.213.10.x) of a home network: a network namespace of its
    own, linked to this one (into_network_of_its_own) by a veth pair. The
    statuses of the answers, in order."""
    hosts = sorted({host for host, _ in offers})
    setup = "".join("ip address add %s/24 dev pv1 && " % host for host in hosts)
    peer = subprocess.Popen(["unshare", "-n", "sh", "-c",
                             "read go && %sip link set pv1 up && exec /usr/bin/python3 -c \"$0\" \"$@\"" % setup,
                             _OFFERS, server, str(port), json.dumps(offers)],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        # The peer's shell is in its namespace once unshare has run it.
        time.sleep(0.2)
        linked = (_ip("link", "add", "pv0", "type", "veth", "peer", "name", "pv1", "netns", str(peer.pid)) == 0
                  and _ip("address", "add", server + "/24", "dev", "pv0") == 0 and _ip("link", "set", "pv0", "up") == 0)
        if not linked:
            raise RuntimeError("cannot link a second network namespace")
        out, _ = peer.communicate("go\n", timeout=120)
        return json.loads(out)
    finally:
        if peer.poll() is None:
            peer.kill()
            peer.wait()


class Rig:
    def __init__(self, planora, remote, fake_viewer, store):
        planora, remote, store = (os.path.abspath(p) for p in (planora, remote, store))
        self.planora_binary = planora
        self.remote_binary = remote
        self.root = tempfile.mkdtemp(prefix="planora-page-")
        self.work = os.path.join(self.root, "work")
        self.runtime = os.path.join(self.root, "runtime")
        self.log = os.path.join(self.root, "launches.log")
        os.makedirs(self.work)
        os.makedirs(self.runtime, mode=0o700)
        shutil.copy(fake_viewer, os.path.join(self.root, "Vidmora.exe"))
        shutil.copy(fake_viewer, os.path.join(self.work, "spegni"))
        with open(os.path.join(self.work, "canali.txt"), "w", newline="") as out:
            out.write("RAI1\r\nRAI2\r\nRAI3\r\nLa 7\r\nRete 4\r\nCanale 5\r\nItalia 1\r\n")
        self.env = dict(os.environ)
        self.env.update(
            XDG_CONFIG_HOME=os.path.join(self.root, "config"),
            XDG_STATE_HOME=os.path.join(self.root, "state"),
            QT_QPA_PLATFORM="offscreen",
            LC_ALL="C",
            PLANORA_FAKE_LOG=self.log,
            XDG_RUNTIME_DIR=self.runtime,
            DBUS_SYSTEM_BUS_ADDRESS="unix:path=" + os.path.join(self.root, "no-system-bus"),
        )
        self.processes = []
        self.drivers = []
        self.files = []
        os.makedirs(os.path.join(self.root, "config", "planora"))
        try:
            subprocess.run([store, self.registry()], cwd=self.work, env=self.env, check=True)
        except Exception:
            shutil.rmtree(self.root, ignore_errors=True)
            raise

    def registry(self):
        return os.path.join(self.root, "config", "planora", "registry.sqlite3")

    def history(self):
        return os.path.join(self.root, "state", "planora", "history.log")

    def _spawn(self, args, out, name):
        err = open(os.path.join(self.root, name), "w")
        self.files.append(err)
        process = subprocess.Popen(args, cwd=self.work, env=self.env, stdout=out, stderr=err)
        self.processes.append(process)
        return process

    def start_planora(self):
        self._spawn([self.planora_binary], subprocess.DEVNULL, "planora-err.txt")
        if not wait_until(lambda: glob.glob(os.path.join(self.runtime, "planora", "*.socket"))):
            raise RuntimeError("planora did not start")
        if not wait_until(lambda: self.listing().get("running") and not self.listing().get("loadFailed")):
            raise RuntimeError("planora did not load its schedule: " + json.dumps(self.listing()))

    def listing(self):
        """planora --list --json, as a script sees the schedule."""
        done = subprocess.run([self.planora_binary, "--list", "--json"], cwd=self.work, env=self.env,
                              capture_output=True, text=True)
        return json.loads(done.stdout) if done.stdout else {}

    def set_slot(self, slot, device=None, **fields):
        """planora --set SLOT FIELD=VALUE... through the running copy; with
        `device`, written to the history as a change from that device."""
        args = [self.planora_binary, "--set", str(slot)] + (["--from", device] if device else [])
        args += ["%s=%s" % item for item in fields.items()]
        subprocess.run(args, cwd=self.work, env=self.env, check=True, capture_output=True)

    def start_remote(self):
        """Starts planora-remote on a free port, its pairings pointing at
        127.0.0.1; the owner's line "http://127.0.0.1:<port>/#<secret>"."""
        process = self._spawn([self.remote_binary, "--port", "0", "--address", "127.0.0.1", "--no-browser"],
                              subprocess.PIPE, "remote-err.txt")
        line = process.stdout.readline().decode().strip()
        if not line.startswith("http://127.0.0.1:"):
            raise RuntimeError("planora-remote said " + repr(line))
        self.base = line[:line.index("/#")]
        self.owner_line = line
        return line

    def launches(self):
        try:
            with open(self.log) as log:
                return log.read().splitlines()
        except FileNotFoundError:
            return []

    def browser(self, language="it-IT,it", width=390, height=844):
        """Headless Chromium at a phone's size, preferring `language`; a
        browser of its own, with its own storage. Chromium runs as root in
        CI, hence --no-sandbox."""
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service

        options = webdriver.ChromeOptions()
        options.binary_location = shutil.which("chromium")
        for argument in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--disable-gpu",
                         "--window-size=%d,%d" % (width, height), "--lang=" + language.split(",")[0],
                         "--hide-scrollbars", "--force-device-scale-factor=1"):
            options.add_argument(argument)
        options.add_experimental_option("prefs", {"intl.accept_languages": language})
        # The browser's own locale (its time pickers' 24 or 12 hours) follows
        # the environment, as on a phone set to that language.
        locale = language.split(",")[0].replace("-", "_")
        env = dict(os.environ, LANG=locale + ".UTF-8", LANGUAGE=locale)
        env.pop("LC_ALL", None)
        service = Service(shutil.which("chromedriver"), env=env)
        driver = webdriver.Chrome(service=service, options=options)
        driver.set_window_size(width, height)
        self.drivers.append(driver)
        return driver

    def close(self):
        for driver in self.drivers:
            try:
                driver.quit()
            except Exception:
                pass
        for process in self.processes:
            if process.poll() is None:
                process.send_signal(signal.SIGKILL)
            process.wait()
            if process.stdout:
                process.stdout.close()
        for file in self.files:
            file.close()
        shutil.rmtree(self.root, ignore_errors=True)
