# Shared by the whole-process load scripts beside it: tools, a fresh service on a free port, an
# HTTPS client that trusts the service's own CA, a signed-in member, goal bookkeeping, clean-up.
import atexit
import http.client
import json
import os
import re
import shutil
import signal
import ssl
import subprocess
import sys
import tempfile
import time
import uuid

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.realpath(__file__))))

# The service and nginx share these two cores; the load generators run on the next two, so that
# a client never takes cycles from the server it measures.
SERVER_CPUS = os.environ.get("QEL_LOAD_SERVER_CPUS", "0,1")
CLIENT_CPUS = os.environ.get("QEL_LOAD_CLIENT_CPUS", "2,3")

# nginx lives in /usr/sbin, which a plain user's PATH may lack.
for _extra in ("/usr/sbin", "/sbin"):
    if _extra not in os.environ.get("PATH", "").split(":"):
        os.environ["PATH"] = os.environ.get("PATH", "") + ":" + _extra

_started = []   # Popen objects, stopped at exit in reverse order
_temp_dirs = []


def _cleanup():
    for proc in reversed(_started):
        if proc.poll() is None:
            try:
                proc.send_signal(signal.SIGTERM)
                proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
            except OSError:
                pass
    _started.clear()
    for path in _temp_dirs:
        shutil.rmtree(path, ignore_errors=True)


def _on_signal(signum, _frame):
    sys.exit(128 + signum)


atexit.register(_cleanup)
signal.signal(signal.SIGTERM, _on_signal)
signal.signal(signal.SIGINT, _on_signal)
signal.signal(signal.SIGHUP, _on_signal)


def temp_dir(prefix):
    path = tempfile.mkdtemp(prefix="qel-load-" + prefix + "-")
    if os.environ.get("QEL_LOAD_KEEP"):
        print("keeping " + path, file=sys.stderr)
    else:
        _temp_dirs.append(path)
    return path


def spawn(argv, **kwargs):
    proc = subprocess.Popen(argv, **kwargs)
    _started.append(proc)
    return proc


def forget(proc):
    """For a process that ended and was waited for elsewhere."""
    if proc in _started:
        _started.remove(proc)


def stop(proc):
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    if proc in _started:
        _started.remove(proc)


def pin_self(cpus=CLIENT_CPUS):
    try:
        os.sched_setaffinity(0, {int(c) for c in cpus.split(",")})
    except (OSError, ValueError):
        pass


def raise_fd_limit(wanted=8192):
    import resource
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    target = min(max(soft, wanted), hard)
    if target > soft:
        resource.setrlimit(resource.RLIMIT_NOFILE, (target, hard))


def ensure_tools(tools):
    """tools: {command: debian package}; installs the packages of the missing commands."""
    missing = sorted({pkg for cmd, pkg in tools.items() if not shutil.which(cmd)})
    if not missing:
        return
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    print("installing " + " ".join(missing), flush=True)
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    if subprocess.call(sudo + ["apt-get", "install", "-y"] + missing, env=env) != 0:
        subprocess.call(sudo + ["apt-get", "update"], env=env)
        subprocess.check_call(sudo + ["apt-get", "install", "-y"] + missing, env=env)


def server_binary():
    path = os.environ.get("QEL_SERVER_BIN")
    if not path:
        root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
        build = os.environ.get("BUILD_DIR", os.path.join(root, "build"))
        path = os.path.join(build, "server", "qelworld-server")
    if not os.access(path, os.X_OK):
        sys.exit("no qelworld-server at %s (set BUILD_DIR or QEL_SERVER_BIN)" % path)
    return path


class Service:
    """A fresh qelworld-server on a free loopback port with a data folder of its own."""

    def __init__(self, settings=(), cpus=SERVER_CPUS):
        self.dir = temp_dir("service")
        self.data = os.path.join(self.dir, "data")
        os.makedirs(self.data)
        self.log = os.path.join(self.dir, "service.log")
        argv = ["taskset", "-c", cpus, server_binary(), "--port", "0", "--data", self.data]
        content = os.path.join(REPO, "server", "content", "worlds.json")
        if os.path.exists(content):
            argv += ["--content", content]
        for item in settings:
            argv += ["--set", item]
        with open(self.log, "wb") as out:
            self.proc = spawn(argv, stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        deadline = time.time() + 20
        self.url = None
        while time.time() < deadline:
            with open(self.log, "r", errors="replace") as f:
                m = re.search(r"listening on (\S+)", f.read())
            if m:
                self.url = m.group(1)
                break
            if self.proc.poll() is not None:
                break
            time.sleep(0.05)
        if not self.url:
            with open(self.log, errors="replace") as f:
                sys.stderr.write(f.read())
            sys.exit("the service did not start")
        m = re.match(r"(https?)://([^:/]+):(\d+)", self.url)
        self.tls = m.group(1) == "https"
        self.host, self.port = m.group(2), int(m.group(3))
        self.pid = self.proc.pid  # taskset execs the server, so this is the server's own pid
        self.ca = os.path.join(self.data, "ca.pem")
        self.cert = os.path.join(self.data, "cert.pem")
        self.key = os.path.join(self.data, "key.pem")
        with open(os.path.join(self.data, "client.json")) as f:
            self.client = json.load(f)
        self._token = None

    def context(self):
        return client_context(self.ca)

    def request(self, method, path, body=None, headers=None, timeout=30):
        return https_request(self.host, self.port, self.context(), method, path, body, headers, timeout)

    def access_token(self):
        if not self._token:
            body = {"grant_type": "client_credentials", "client_id": self.client["client_id"],
                    "client_secret": self.client["client_secret"]}
            status, _, reply = self.request("POST", "/v8/authserver/getaccesstoken", json.dumps(body),
                                            {"Content-Type": "application/json"})
            if status != 200:
                sys.exit("access token refused: %d %s" % (status, reply[:200]))
            self._token = json.loads(reply)["access_token"]
        return self._token

    def api(self, method, endpoint, record, extra=None):
        headers = {"Content-Type": "application/json", "Access-Token": self.access_token()}
        headers.update(extra or {})
        return self.request(method, "/v8/" + endpoint, json.dumps(record), headers)

    def sign_up(self, email=None, password="Secret#1"):
        email = email or "load-%s@example.org" % uuid.uuid4().hex[:12]
        status, _, reply = self.api("POST", "registration/mini", {
            "FirstName": "Ada", "LastName": "Lovelace", "Em": email, "Password": password})
        if status != 200:
            sys.exit("sign-up refused: %d %s" % (status, reply[:300]))
        auth = json.loads(reply)
        details = ((auth.get("Details") or {}).get("MemberDetailStatusResponse") or {}).get(
            "MemberDetailResponse") or {}
        if not auth.get("AuthTicket") or not details.get("EmailHash"):
            sys.exit("sign-up gave no session: %s" % reply[:300])
        return {"Email": email, "Password": password, "Emh": details["EmailHash"],
                "Gmt": details["GlobalMemberToken"]}

    def rss_kib(self):
        """(VmRSS, VmHWM) of the service in KiB, or None once it is gone."""
        try:
            with open("/proc/%d/status" % self.pid) as f:
                text = f.read()
        except OSError:
            return None
        rss = re.search(r"VmRSS:\s+(\d+)", text)
        hwm = re.search(r"VmHWM:\s+(\d+)", text)
        return (int(rss.group(1)), int(hwm.group(1))) if rss and hwm else None

    def alive(self):
        return self.proc.poll() is None

    def stop(self):
        stop(self.proc)


def client_context(ca):
    ctx = ssl.create_default_context(cafile=ca)
    ctx.check_hostname = True
    return ctx


def https_request(host, port, ctx, method, path, body=None, headers=None, timeout=30):
    """One request on a fresh connection: (status, {lowercased header: value}, body bytes)."""
    conn = http.client.HTTPSConnection(host, port, context=ctx, timeout=timeout)
    try:
        data = body.encode() if isinstance(body, str) else body
        conn.request(method, path, body=data, headers=headers or {})
        reply = conn.getresponse()
        payload = reply.read()
        return reply.status, {k.lower(): v for k, v in reply.getheaders()}, payload
    finally:
        conn.close()


def timed_health(host, port, ctx, timeout=10):
    """Seconds for a new client's GET /health (connect, handshake, answer), or None on failure."""
    start = time.perf_counter()
    try:
        status, _, _ = https_request(host, port, ctx, "GET", "/health", timeout=timeout)
    except (OSError, http.client.HTTPException):
        return None
    return time.perf_counter() - start if status == 200 else None


class HealthProbes:
    """GET /health from a process of its own, one new client after another: the clients that
    load the service meanwhile share this script's interpreter lock, the probes must not."""

    def __init__(self, svc, at_least, spacing, timeout=10):
        argv = [sys.executable, os.path.realpath(__file__), "probe", svc.host, str(svc.port), svc.ca,
                str(at_least), str(spacing), str(timeout)]
        self._proc = spawn(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self._proc.stdout.readline()  # "ready": the interpreter is up and the CA is loaded

    def finish(self):
        """Stops once at_least probes ran; [(seconds after the start, seconds or None)]."""
        self._proc.stdin.close()
        out = self._proc.stdout.read()
        stop(self._proc)
        rows = []
        for line in out.split("\n"):
            if line.strip():
                at, took = line.split()
                rows.append((float(at), None if took == "-" else float(took)))
        return rows


def _probe_main(host, port, ca, at_least, spacing, timeout):
    import select
    ctx = client_context(ca)
    print("ready", flush=True)
    start = time.perf_counter()
    count, more = 0, True
    while more or count < int(at_least):
        at = time.perf_counter() - start
        took = timed_health(host, int(port), ctx, float(timeout))
        print("%.4f %s" % (at, "-" if took is None else "%.5f" % took), flush=True)
        count += 1
        if more and select.select([sys.stdin], [], [], float(spacing))[0]:
            more = sys.stdin.read(1) != ""
        elif not more:
            time.sleep(float(spacing))


def percentile(values, p):
    if not values:
        return float("nan")
    ordered = sorted(values)
    k = (len(ordered) - 1) * p / 100.0
    lo, hi = int(k), min(int(k) + 1, len(ordered) - 1)
    return ordered[lo] + (ordered[hi] - ordered[lo]) * (k - lo)


class Goals:
    """Collects the checked figures; prints them and ends with the exit code --check asks for."""

    def __init__(self, name):
        self.name = name
        self.rows = []

    def add(self, label, value, goal_text, ok):
        self.rows.append((label, value, goal_text, ok))
        print("  %-44s %-26s goal %-16s %s" % (label, value, goal_text, "ok" if ok else "FAIL"),
              flush=True)

    def info(self, label, value):
        """A figure printed beside the goals but not checked."""
        print("  %-44s %-26s" % (label, value), flush=True)

    def finish(self, check):
        failed = [r for r in self.rows if not r[3]]
        summary = os.environ.get("QEL_LOAD_SUMMARY")
        if summary:
            with open(summary, "a") as f:
                for label, value, goal_text, ok in self.rows:
                    f.write(json.dumps({"script": self.name, "label": label, "value": value,
                                        "goal": goal_text, "ok": ok}) + "\n")
        print("%s: %d of %d goals met" % (self.name, len(self.rows) - len(failed), len(self.rows)))
        return 1 if check and failed else 0


if __name__ == "__main__" and len(sys.argv) == 8 and sys.argv[1] == "probe":
    _probe_main(*sys.argv[2:8])
