"""Runs Tarvelin on a private X display and drives it the way a person does.

A Session starts Xvfb, a D-Bus session with the accessibility bus, openbox
and a private copy of the program, all in a temporary folder of their own, so
that several scenarios can run side by side. Controls are found through the
accessibility tree (AT-SPI) and reached with real X input from xdotool.
"""

import ctypes
import http.server
import os
import re
import secrets
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

from Xlib import X, display as xdisplay, error as xerror
from Xlib.ext import composite

SCREEN_WIDTH, SCREEN_HEIGHT = 1280, 800
MAIN_CAPTION = "Tarvelin (Editor y Browser) Autor: Orvane"
DEFAULT_TIMEOUT = 60
# How long an input's effect may take before the input counts as lost and is
# sent again, and how often it is sent at most.
INPUT_EFFECT_WAIT = 10
INPUT_ATTEMPTS = 3


class Timeout(AssertionError):
    pass


def wait_until(condition, what, timeout=DEFAULT_TIMEOUT, interval=0.2):
    """Polls condition() until it returns something true and returns that.

    Errors raised while polling count as "not yet": accessible objects come
    and go while windows open and close.
    """
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            result = condition()
            if result:
                return result
        except Exception as error:  # noqa: BLE001 - reported if the wait fails
            last_error = error
        if time.monotonic() > deadline:
            detail = f" (last error: {last_error!r})" if last_error else ""
            raise Timeout(f"timed out after {timeout} s waiting for {what}{detail}")
        time.sleep(interval)


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def run(*command, env=None):
    return subprocess.run(command, env=env, check=True, capture_output=True, text=True).stdout


# --- Screenshots ------------------------------------------------------------

class Screenshot:
    """The root window's pixels, read through ImageMagick as a PPM."""

    def __init__(self, data):
        header, self.width, self.height, rest = self._parse_header(data)
        check(header == b"P6", "import did not write a binary PPM")
        self.pixels = rest

    @staticmethod
    def _parse_header(data):
        fields, pos = [], 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos)
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        check(int(fields[3]) == 255, "expected 8-bit samples")
        return fields[0], int(fields[1]), int(fields[2]), data[pos + 1:]

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])

    def region(self, rect):
        """Yields the pixels of rect (x, y, w, h), clipped to the screen."""
        x, y, w, h = rect
        x0, y0 = max(x, 0), max(y, 0)
        x1, y1 = min(x + w, self.width), min(y + h, self.height)
        for row in range(y0, y1):
            start = (row * self.width + x0) * 3
            line = self.pixels[start:(row * self.width + x1) * 3]
            for i in range(0, len(line), 3):
                yield tuple(line[i:i + 3])

    def fraction(self, rect, colour, tolerance=8):
        total = matching = 0
        for rgb in self.region(rect):
            total += 1
            matching += all(abs(a - b) <= tolerance for a, b in zip(rgb, colour))
        return matching / total if total else 0.0

    def changed_fraction(self, other, rect):
        pairs = list(zip(self.region(rect), other.region(rect)))
        return sum(a != b for a, b in pairs) / len(pairs) if pairs else 0.0


class ScreenReader:
    """Reads windows and pixels straight from the X server: fast enough to
    look, many times over, at a window that is on screen for a fraction of a second."""

    def __init__(self, display_name):
        self.display = xdisplay.Display(display_name)
        self.root = self.display.screen().root
        geometry = self.root.get_geometry()
        self.width, self.height = geometry.width, geometry.height
        info = self.display.display.info
        bits = {f.depth: f.bits_per_pixel for f in info.pixmap_formats}.get(geometry.depth)
        check(geometry.depth == 24 and bits == 32 and info.image_byte_order == X.LSBFirst,
              "expected a 24-bit screen with 4 little-endian bytes a pixel, as the harness's Xvfb has")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.display.close()
        return False

    def watch_maps(self):
        """Starts recording the mapping of top-level windows (the window manager's frames).

        Top-level windows are also drawn off screen from now on (Composite,
        copied to the screen by the server), so that wait_mapped can hold on
        to what a window showed after it is gone.
        """
        self.display.composite_query_version()
        self.root.composite_redirect_subwindows(composite.RedirectAutomatic)
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.display.sync()

    def wait_mapped(self, width, height, timeout=DEFAULT_TIMEOUT):
        """Waits, from the moment watch_maps was called, for a top-level window
        that is or holds a window of the size to be mapped.

        Returns (top-level window, the window of the size, its offset in the
        top-level window, a pixmap that keeps the top-level window's contents).
        The pixmap is named the moment the map is seen, before anything else
        is asked: a window that lives a few milliseconds on a loaded machine
        is gone after one more round trip, and its pixmap with it.
        """
        deadline = time.monotonic() + timeout
        seen = []
        while True:
            while not self.display.pending_events():
                left = deadline - time.monotonic()
                if left <= 0:
                    raise Timeout(f"timed out after {timeout} s waiting for a {width}x{height} window to map "
                                  f"(sizes of the windows created meanwhile: {seen or 'none'})")
                select.select([self.display], [], [], left)
            event = self.display.next_event()
            if event.type == X.CreateNotify:
                seen.append((event.width, event.height))
            if event.type != X.MapNotify:
                continue
            failed = xerror.CatchError()
            contents = event.window.composite_name_window_pixmap(onerror=failed)
            found = self._sized_with_offset(event.window, width, height)
            if found and not failed.get_error():
                return (event.window, *found, contents)
            if not failed.get_error():
                contents.free()

    def viewable_windows(self, width, height):
        """Viewable windows of the size, on their own or inside the window manager's frames."""
        return [window for window in (self._sized(frame, width, height) for frame in self.root.query_tree().children)
                if window and self.rect(window)]

    @classmethod
    def _sized(cls, frame, width, height):
        """frame or its first child with the size, if any (None too when it is gone)."""
        found = cls._sized_with_offset(frame, width, height)
        return found[0] if found else None

    @staticmethod
    def _sized_with_offset(frame, width, height):
        """(window, its offset in frame) for frame or its first child with the
        size; None when there is none or frame is gone. The offset comes with
        the size, so a window that vanishes right after still has one."""
        try:
            geometry = frame.get_geometry()
            if (geometry.width, geometry.height) == (width, height):
                return frame, (0, 0)
            for window in frame.query_tree().children:
                geometry = window.get_geometry()
                if (geometry.width, geometry.height) == (width, height):
                    return window, (geometry.x + geometry.border_width, geometry.y + geometry.border_width)
        except xerror.XError:
            pass
        return None

    def rect(self, window):
        """(x, y, w, h) of window on the screen while it is viewable, else None."""
        try:
            if window.get_attributes().map_state != X.IsViewable:
                return None
            geometry = window.get_geometry()
            origin = window.translate_coords(self.root, 0, 0)
        except xerror.XError:
            return None
        return -origin.x, -origin.y, geometry.width, geometry.height

    def share(self, rect, colour, source=None, tolerance=8):
        """The share of rect's pixels within tolerance of colour, on the screen
        (clipped to it) or in source, a pixmap from wait_mapped."""
        x, y, w, h = rect
        x0, y0 = max(x, 0), max(y, 0)
        w, h = min(x + w, self.width) - x0, min(y + h, self.height) - y0
        if w <= 0 or h <= 0:
            return 0.0
        data = (source or self.root).get_image(x0, y0, w, h, X.ZPixmap, 0xFFFFFFFF).data
        # Pixels are 4 bytes, blue first. Each channel becomes one 0/1 byte per
        # pixel; the three are ANDed as big integers, so no Python loop runs per pixel.
        matching = -1
        for offset, value in zip((2, 1, 0), colour):
            near = bytes(abs(v - value) <= tolerance for v in range(256))
            matching &= int.from_bytes(data[offset::4].translate(near), "little")
        return matching.bit_count() / (w * h)


# --- Local web server -------------------------------------------------------

class PageServer:
    """Serves a folder on 127.0.0.1 (port chosen by the system) and records every GET.

    Pages named in slow are answered only after delay seconds, long enough for
    the program's busy caption to show.
    """

    def __init__(self, folder, slow=(), delay=3.0):
        self.requests = []
        lock = threading.Lock()
        requests = self.requests

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=folder, **kwargs)

            def do_GET(self):
                with lock:
                    requests.append(self.path)
                if self.path.split("?")[0].lstrip("/") in slow:
                    time.sleep(delay)
                super().do_GET()

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def url(self, page):
        return f"http://127.0.0.1:{self.port}/{page}"

    def wait_for_request(self, page, timeout=DEFAULT_TIMEOUT):
        wait_until(lambda: f"/{page}" in self.requests, f"a GET for /{page} at the local server", timeout)

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def write_page(folder, name, title, body="<p>Hola.</p>"):
    with open(os.path.join(folder, name), "w", encoding="utf-8") as page:
        page.write(f"<!DOCTYPE html><html><head><meta charset='utf-8'><title>{title}</title></head>"
                   f"<body>{body}</body></html>\n")


# --- The session -------------------------------------------------------------

class Session:
    """One program run on its own display; use it as a context manager."""

    def __init__(self, name, executable, env=None):
        self.name = name
        self.source_executable = os.path.abspath(executable)
        self.extra_env = env or {}
        self.dir = tempfile.mkdtemp(prefix=f"tarvelin-e2e-{name}-")
        self.processes = []
        self.servers = []
        self.app_process = None
        self.failures = []
        self._app = None
        self.env = self._private_env()
        self.executable = self._copy_executable()
        self.stderr_path = os.path.join(self.dir, "tarvelin.stderr")

    # Setup and teardown

    def _private_env(self):
        env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "XDG_", "DBUS_", "AT_SPI"))}
        for folder in ("home", "config", "data", "cache", "runtime"):
            os.makedirs(os.path.join(self.dir, folder), mode=0o700)
        env.update(HOME=os.path.join(self.dir, "home"),
                   XDG_CONFIG_HOME=os.path.join(self.dir, "config"),
                   XDG_DATA_HOME=os.path.join(self.dir, "data"),
                   XDG_CACHE_HOME=os.path.join(self.dir, "cache"),
                   XDG_RUNTIME_DIR=os.path.join(self.dir, "runtime"),
                   LANG="C.UTF-8", NO_AT_BRIDGE="0")
        env.pop("LC_ALL", None)
        env.pop("LANGUAGE", None)
        return env

    def _copy_executable(self):
        # The program keeps files beside itself; a private copy keeps runs apart.
        folder = os.path.join(self.dir, "bin")
        os.makedirs(folder)
        target = os.path.join(folder, os.path.basename(self.source_executable))
        shutil.copy2(self.source_executable, target)
        return target

    def beside_program(self, name):
        return os.path.join(os.path.dirname(self.executable), name)

    def _log(self, name):
        with open(os.path.join(self.dir, f"{name}.log"), "wb") as log:
            return os.dup(log.fileno())

    def _spawn(self, command, **kwargs):
        # Nothing started here may hold the test runner's output open, or
        # outlive a harness that was killed outright.
        kwargs.setdefault("stdout", subprocess.DEVNULL)
        process = subprocess.Popen(command, env=self.env, start_new_session=True,
                                   preexec_fn=_die_with_parent, **kwargs)
        self.processes.append(process)
        return process

    def __enter__(self):
        try:
            self._start_display()
            self._start_buses()
            self._start_window_manager()
        except BaseException:
            self.__exit__(*sys.exc_info())
            raise
        return self

    def _start_display(self):
        # Two Xvfb starting side by side can be handed the same display
        # number: the one that loses says "server already running" and still
        # reports the number, and its session then talks to the other
        # session's server until that one ends. Each display takes only
        # clients with the session's own cookie, so a display is ours exactly
        # when a client with that cookie gets in.
        authority = os.path.join(self.dir, "Xauthority")
        if os.path.exists(authority):
            os.remove(authority)
        cookie = secrets.token_hex(16)
        self.env["XAUTHORITY"] = authority
        run("xauth", "-f", authority, "add", ":0", "MIT-MAGIC-COOKIE-1", cookie)
        for attempt in range(1, 4):
            read_end, write_end = os.pipe()
            xvfb = self._spawn(["Xvfb", "-displayfd", str(write_end), "-auth", authority, "-screen", "0",
                                f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24", "-dpi", "96", "-nolisten", "tcp"],
                               pass_fds=(write_end,), stderr=self._log(f"Xvfb-{attempt}"))
            os.close(write_end)
            with os.fdopen(read_end) as pipe:
                number = pipe.readline().strip()
            if number.isdigit():
                run("xauth", "-f", authority, "add", f":{number}", "MIT-MAGIC-COOKIE-1", cookie)
                self.env["DISPLAY"] = f":{number}"
                try:
                    wait_until(lambda: xvfb.poll() is None and self._display_answers(),
                               f"our Xvfb to take clients on :{number}", 15)
                    self._xvfb = xvfb
                    return
                except Timeout:
                    pass
            if attempt == 3:
                raise AssertionError(f"Xvfb did not get a display of its own (last reported: {number!r})")
            print(f"Xvfb did not get display :{number} for itself; starting it again", file=sys.stderr)
            self._stop(xvfb)

    def _display_answers(self):
        return subprocess.run(["xdpyinfo"], env=self.env, capture_output=True).returncode == 0

    def _start_registry(self):
        self._registry = self._spawn(["/usr/libexec/at-spi2-registryd"], stderr=self._log("registryd"))

    def _start_buses(self):
        dbus = self._spawn(["dbus-daemon", "--session", "--nofork", "--nosyslog", "--print-address=1"],
                           stdout=subprocess.PIPE, stderr=self._log("dbus"), text=True)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = dbus.stdout.readline().strip()
        self._spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], stderr=self._log("at-spi"))
        wait_until(lambda: subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.a11y.Bus.GetAddress"], env=self.env, capture_output=True).returncode == 0,
            "the accessibility bus")
        self._start_registry()
        # libatspi reads the session bus and display when it is first imported.
        for key in ("DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
            os.environ[key] = self.env[key]
        global pyatspi
        import pyatspi

    def _start_window_manager(self):
        # On a loaded machine openbox has been seen never to take the display,
        # and the display itself has been seen to stop answering right after
        # it first did. Openbox, or the display with it, is started again, and
        # said so, before the scenario gives up.
        for attempt in (1, 2, 3):
            openbox = self._spawn(["openbox", "--sm-disable"], stderr=self._log(f"openbox-{attempt}"))
            try:
                wait_until(lambda: "window id" in run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", env=self.env),
                           "openbox to manage the display", 30)
                return
            except Timeout:
                if attempt == 3:
                    raise
                self._stop(openbox)
                if self._display_answers():
                    print("openbox did not take the display in 30 s; starting it again", file=sys.stderr)
                    continue
                print(f"display {self.env['DISPLAY']} stopped answering; starting a new one", file=sys.stderr)
                self._stop(self._xvfb)
                self._stop(self._registry)
                self._start_display()
                os.environ["DISPLAY"] = self.env["DISPLAY"]
                os.environ["XAUTHORITY"] = self.env["XAUTHORITY"]
                self._start_registry()

    def start_program(self, *args, env=None):
        app_env = dict(self.env, QT_QPA_PLATFORM="xcb", QT_ACCESSIBILITY="1",
                       QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                       QTWEBENGINE_DISABLE_SANDBOX="1", QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu")
        app_env.update(self.extra_env)
        app_env.update(env or {})
        # A value of None takes the variable away.
        app_env = {key: value for key, value in app_env.items() if value is not None}
        with open(self.stderr_path, "wb") as log:
            self.app_process = subprocess.Popen([self.executable, *args], env=app_env, cwd=self.dir,
                                                stdout=log, stderr=subprocess.STDOUT, start_new_session=True,
                                                preexec_fn=_die_with_parent)
        self.processes.append(self.app_process)
        return self.app_process

    def serve(self, pages, slow=(), delay=3.0):
        """Starts a local web server for pages {file name: title}."""
        folder = os.path.join(self.dir, "www")
        os.makedirs(folder, exist_ok=True)
        for name, title in pages.items():
            write_page(folder, name, title)
        server = PageServer(folder, slow, delay)
        self.servers.append(server)
        return server

    def expect(self, check_function, what):
        """Runs a check that lets the scenario go on when it fails; the session fails at its end.

        A screenshot is kept for each failed check.
        """
        try:
            check_function()
        except AssertionError as error:
            shot = os.path.join(self.dir, f"failure-{len(self.failures) + 1}.png")
            run("import", "-window", "root", shot, env=self.env)
            self.failures.append(f"{what}: {error} (screenshot {shot})")
            print(f"FAILED {self.failures[-1]}", file=sys.stderr)

    def __exit__(self, kind, error, tb):
        failed = kind is not None or bool(self.failures)
        if failed:
            self._report_failure()
        for server in self.servers:
            server.close()
        for process in reversed(self.processes):
            self._stop(process)
        if not failed:
            shutil.rmtree(self.dir, ignore_errors=True)
        if kind is None and self.failures:
            raise AssertionError(f"{len(self.failures)} check(s) failed:\n" + "\n".join(self.failures))
        return False

    def _report_failure(self):
        """Keeps what the moment of failure showed: the screen, the accessibility
        tree and the program's output, in the session folder and, when the test
        run names one, in TARVELIN_E2E_ARTIFACTS."""
        shot = os.path.join(self.dir, "failure.png")
        try:
            run("import", "-window", "root", shot, env=self.env)
        except Exception as failure:  # noqa: BLE001 - the original error matters more
            shot = f"(no screenshot: {failure})"
        tree = self._dump_accessibility_tree(os.path.join(self.dir, "accessibility-tree.txt"))
        if self.app_process and self.app_process.poll() is not None:
            print(f"the program had exited with status {self.app_process.returncode}", file=sys.stderr)
        print(f"--- last lines of the program's output ({self.stderr_path}) ---", file=sys.stderr)
        print(_tail(self.stderr_path, 40), file=sys.stderr)
        kept = self._keep_artifacts()
        print(f"screenshot: {shot}\naccessibility tree: {tree}\nkept in: {kept}", file=sys.stderr)

    def _dump_accessibility_tree(self, path, limit=4000, timeout=30):
        """Writes the program's accessibility tree, one node a line, indented by depth.

        A hung program answers no accessibility call; the dump then stops
        after timeout seconds with what it has.
        """
        lines = []

        def walk():
            stack = [(self.app(timeout=5), 0)]
            while stack and len(lines) < limit:
                node, depth = stack.pop()
                if node is None:
                    continue
                state = "showing" if showing(node) else "hidden"
                lines.append(f"{'  ' * depth}{node.getRoleName()} {node.name!r} {state} {_place(node)}")
                if not _pruned(node):
                    stack.extend((node.getChildAtIndex(i), depth + 1) for i in reversed(range(node.childCount)))

        walker = threading.Thread(target=lambda: _ignore_errors(walk, lines), daemon=True)
        walker.start()
        walker.join(timeout)
        if walker.is_alive():
            lines.append(f"(stopped after {timeout} s: the program did not answer)")
        with open(path, "w", encoding="utf-8") as file:
            file.write("\n".join(lines) + "\n")
        return path

    def _keep_artifacts(self):
        target_root = os.environ.get("TARVELIN_E2E_ARTIFACTS")
        if not target_root:
            return self.dir
        target = os.path.join(target_root, f"{self.name}-{time.strftime('%Y%m%d-%H%M%S')}")
        os.makedirs(target, exist_ok=True)
        for name in os.listdir(self.dir):
            if name.endswith((".png", ".txt", ".log", ".stderr")):
                shutil.copy2(os.path.join(self.dir, name), target)
        return target

    @staticmethod
    def _stop(process):
        if process.poll() is not None:
            return
        try:
            os.killpg(process.pid, signal.SIGTERM)
            process.wait(5)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
        except ProcessLookupError:
            pass

    # Accessibility tree

    def app(self, timeout=DEFAULT_TIMEOUT):
        """The program's accessible application, found by name."""
        def find():
            check(self.app_process.poll() is None, f"the program exited with status {self.app_process.returncode}")
            desktop = pyatspi.Registry.getDesktop(0)
            for index in range(desktop.childCount):
                child = desktop.getChildAtIndex(index)
                if child is not None and (child.name or "").lower() == "tarvelin":
                    # Names, states and children change under us: read them live.
                    child.set_cache_mask(0)
                    return child
            return None
        if self._app is None:
            self._app = wait_until(find, "the program on the accessibility bus", timeout)
        return self._app

    def windows(self):
        app = self.app()
        return [app.getChildAtIndex(i) for i in range(app.childCount)]

    def main_window(self, timeout=DEFAULT_TIMEOUT):
        return wait_until(lambda: next(w for w in self.windows() if w.name.startswith(MAIN_CAPTION)
                                       and showing(w)), "the main window", timeout)

    def mdi_area(self):
        return self.find("layered pane", root=self.main_window())

    def mdi_children(self):
        """The main window's child windows, as frames inside its MDI area."""
        area = self.mdi_area()
        return [child for child in (area.getChildAtIndex(i) for i in range(area.childCount))
                if child is not None and child.getRoleName() == "frame"]

    def mdi_child(self, name, timeout=DEFAULT_TIMEOUT):
        test = name if callable(name) else name.__eq__
        return wait_until(lambda: next(c for c in self.mdi_children() if test(c.name)),
                          f"the child window {'' if callable(name) else name}", timeout)

    def wait_maximized(self, child, timeout=DEFAULT_TIMEOUT):
        """Waits until child covers the MDI area, as a maximized child does."""
        area = extents(self.mdi_area())
        wait_until(lambda: close_to(extents(child), area, 4),
                   f"the child window to fill the client area {area}", timeout)

    def find(self, role, name=None, root=None, timeout=DEFAULT_TIMEOUT, where=None):
        """Waits for a showing descendant of root (default: the whole program) with role and name.

        role is the AT-SPI role name ("push button"); name is the exact name or
        a test on it.
        """
        label = f"{role or 'control'} {name!r}" if not callable(name) else role or "control"
        return wait_until(lambda: self.lookup(role, name, root, where), f"a showing {label}", timeout)

    def lookup(self, role, name=None, root=None, where=None):
        """The first showing descendant that find would wait for, or None now."""
        def matches(node):
            if (role is not None and node.getRoleName() != role) or not showing(node):
                return False
            if name is not None and not (name(node.name) if callable(name) else node.name == name):
                return False
            return where is None or where(node)
        return first(root or self.app(), matches)

    def find_all(self, role, root=None, name=None):
        return list(descendants(root or self.app(), lambda n: n.getRoleName() == role and showing(n)
                                and (name is None or (name(n.name) if callable(name) else n.name == name))))

    # Input

    def xdotool(self, *args):
        return run("xdotool", *map(str, args), env=self.env)

    def until(self, send, effect, what):
        """Sends input and waits for its effect; sends it again when the effect does not come.

        On a loaded machine a click can land before a window is mapped and
        painted, and keys before the focus has arrived: such input is gone,
        and a wait for its effect would never end. The input is repeated a
        bounded number of times, and each repeat is logged.
        """
        for attempt in range(1, INPUT_ATTEMPTS + 1):
            send()
            last = attempt == INPUT_ATTEMPTS
            try:
                return wait_until(effect, what, DEFAULT_TIMEOUT if last else INPUT_EFFECT_WAIT)
            except Timeout:
                if last:
                    raise
                print(f"input repeated: no {what} {INPUT_EFFECT_WAIT} s after attempt {attempt} "
                      f"of {INPUT_ATTEMPTS}", file=sys.stderr)
        return None

    def click(self, target, button=1):
        """Clicks the middle of an accessible control, once it is on screen and
        keeps its place, or a point (x, y) on the screen."""
        if isinstance(target, tuple):
            x, y = target
        else:
            x, y = center(self._settled(target))
        # "mousemove --sync" waits for the pointer to move, which it never
        # does when it is there already, until xdotool gives up.
        here = self.xdotool("getmouselocation", "--shell").split()
        if f"X={x}" not in here or f"Y={y}" not in here:
            self.xdotool("mousemove", "--sync", x, y)
        self.xdotool("click", button)

    @staticmethod
    def _settled(node):
        """node, once it shows with a size and the same place twice in a row:
        a window still being mapped or laid out moves under the pointer."""
        def steady():
            before = extents(node)
            time.sleep(0.1)
            return showing(node) and has_size(node) and extents(node) == before
        wait_until(steady, f"the {node.getRoleName()} {node.name!r} to settle on screen")
        return node

    def focus(self, node):
        """Clicks node until it has the keyboard focus."""
        self.until(lambda: self.click(node), lambda: focused(node), f"focus in the {node.getRoleName()} {node.name!r}")

    def key(self, *keys):
        self.xdotool("key", "--clearmodifiers", *keys)

    def key_to(self, node, *keys):
        """Presses keys once node has the focus, so that they cannot go elsewhere."""
        if not focused(node):
            self.focus(node)
        self.key(*keys)

    def type(self, text):
        self.xdotool("type", "--delay", 30, text)

    def select_all(self, box):
        """Selects all the text of box, with Ctrl+A until it shows selected."""
        if not focused(box):
            self.focus(box)
        self.until(lambda: self.key("ctrl+a"), lambda: all_selected(box), "the text box's text to be selected")

    def replace_text(self, box, text):
        """Types text over all of box's text, typing again if keys were lost."""
        def retype():
            self.select_all(box)
            self.type(text)
        self.until(retype, lambda: text_of(box) == text, f"the text box to read {text!r}")

    def menu(self, *path, root=None):
        """Clicks the menu bar item path[0], then the items path[1:] in the menus that open.

        Each click that should open a menu is repeated until the menu shows
        the next item; the last item's effect is the caller's to wait for.
        """
        bar = self.find("menu bar", root=root or self.main_window())
        item = self.find("menu item", name=path[0], root=bar)
        for name in path[1:]:
            opener = item
            item = self.until(lambda: self.click(opener),
                              lambda: self.lookup("menu item", name=name, where=in_open_menu),
                              f"the menu item {name if not callable(name) else ''!r} in an open menu")
        self.click(item)

    def go_to(self, window, url):
        """Types url into the "Dirección:" box of a browser window and presses Return."""
        label = self.find("label", name="Dirección:", root=window)
        box = self.find("text", root=labelled_control(label))
        self.replace_text(box, url)
        self.key_to(box, "Return")

    def check_address_box(self, window, server, busy_caption):
        """Types a local page into window's address box and checks it loads with
        its title as caption; then a slow page, whose loading shows busy_caption.

        server must serve index.html ("Página local de prueba") and the slow
        slow.html ("Página lenta").
        """
        self.go_to(window, server.url("index.html"))
        server.wait_for_request("index.html")
        wait_until(lambda: window.name == "Página local de prueba", "the page title as the window's caption")

        self.go_to(window, server.url("slow.html"))
        self.expect(lambda: wait_until(lambda: window.name == busy_caption, f"the caption {busy_caption!r}",
                                       interval=0.05), "the busy caption shows while a page loads")
        server.wait_for_request("slow.html")
        wait_until(lambda: window.name == "Página lenta", "the slow page's title as the caption")

    # X windows

    def x_windows(self, name_pattern):
        """Visible top-level X windows whose name matches the regular expression."""
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name_pattern],
                                env=self.env, capture_output=True, text=True)
        return result.stdout.split()

    def x_mapped(self, window):
        """True while window exists and is viewable."""
        info = subprocess.run(["xwininfo", "-id", window], env=self.env, capture_output=True, text=True)
        return info.returncode == 0 and "IsViewable" in info.stdout

    def main_x_window(self):
        return wait_until(lambda: self.x_windows("^" + re.escape(MAIN_CAPTION))[0], "the main window's X window")

    def watch_mapped(self, window):
        """Returns a MapWatch that records whether window was ever seen unmapped."""
        return MapWatch(self, window)

    def activate(self, window):
        self.xdotool("windowactivate", "--sync", window)

    def screenshot(self, path=None):
        if path:
            run("import", "-window", "root", path, env=self.env)
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.env,
                              check=True, capture_output=True).stdout
        return Screenshot(data)


def _place(node):
    """node's extents, or "" for nodes without a place (the application)."""
    try:
        return extents(node)
    except NotImplementedError:
        return ""


def _tail(path, count):
    try:
        with open(path, encoding="utf-8", errors="replace") as file:
            return "".join(file.readlines()[-count:])
    except OSError as error:
        return f"(unreadable: {error})"


def _ignore_errors(function, lines):
    try:
        function()
    except Exception as error:  # noqa: BLE001 - a partial tree is still worth keeping
        lines.append(f"(the tree could not be read further: {error!r})")


class MapWatch(threading.Thread):
    """Polls an X window's map state in the background until stopped.

    Counts the looks at which it was unmapped, and at which it no longer
    existed at all (a native window destroyed and made anew also flickers).
    """

    def __init__(self, session, window):
        super().__init__(daemon=True)
        self.session, self.window = session, window
        self.samples = self.unmapped = self.destroyed = 0
        self._stop_event = threading.Event()

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self._stop_event.set()
        self.join()
        return False

    def run(self):
        while not self._stop_event.is_set():
            info = subprocess.run(["xwininfo", "-id", self.window], env=self.session.env,
                                  capture_output=True, text=True)
            self.samples += 1
            self.destroyed += info.returncode != 0
            self.unmapped += info.returncode == 0 and "IsViewable" not in info.stdout
            self._stop_event.wait(0.05)

    def report(self):
        return (f"X window {self.window}: unmapped at {self.unmapped}, destroyed at {self.destroyed} "
                f"of {self.samples} looks")

    def steady(self):
        return self.samples > 0 and self.unmapped == 0 and self.destroyed == 0


def _die_with_parent():
    """Asks the kernel to kill the calling child process when the harness dies."""
    pr_set_pdeathsig = 1
    ctypes.CDLL(None, use_errno=True).prctl(pr_set_pdeathsig, signal.SIGKILL)


# --- Accessible helpers ------------------------------------------------------

def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def focused(node):
    return node.getState().contains(pyatspi.STATE_FOCUSED)


def selected(node):
    return node.getState().contains(pyatspi.STATE_SELECTED)


def labelled_control(label):
    """The control a label names (its buddy), through the accessibility relation."""
    for relation in label.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABEL_FOR and relation.getNTargets():
            return relation.getTarget(0)
    raise AssertionError(f"the label {label.name!r} names no control")


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def has_size(node):
    _, _, w, h = extents(node)
    return w > 0 and h > 0


def center(node):
    x, y, w, h = extents(node)
    return x + w // 2, y + h // 2


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def all_selected(node):
    text = node.queryText()
    return text.characterCount == 0 or (text.getNSelections() == 1
                                        and text.getSelection(0) == (0, text.characterCount))


def in_open_menu(node):
    """True for an item of a popup menu that is on screen (hidden menus keep their items)."""
    menu = node.parent
    return menu is not None and menu.getRoleName() == "popup menu" and showing(menu) and has_size(menu)


# Roles whose insides are web content or long lists: never searched.
def _pruned(node):
    return node.getRoleName() in ("document web", "document frame")


def descendants(root, predicate):
    stack = [root]
    while stack:
        node = stack.pop()
        if node is None:
            continue
        if node is not root and predicate(node):
            yield node
        if node is root or not _pruned(node):
            count = node.childCount
            stack.extend(node.getChildAtIndex(i) for i in reversed(range(count)))


def first(root, predicate):
    return next(descendants(root, predicate), None)


def inside(inner, outer, slack=2):
    ix, iy, iw, ih = inner
    ox, oy, ow, oh = outer
    return (ix >= ox - slack and iy >= oy - slack
            and ix + iw <= ox + ow + slack and iy + ih <= oy + oh + slack)


def overlap(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    w = min(ax + aw, bx + bw) - max(ax, bx)
    h = min(ay + ah, by + bh) - max(ay, by)
    return max(w, 0) * max(h, 0)


def close_to(a, b, slack):
    return all(abs(p - q) <= slack for p, q in zip(a, b))


def main(scenario):
    """Runs scenario(executable) from the command line: exit status 0 on success."""
    if len(sys.argv) != 2:
        sys.exit(f"usage: {sys.argv[0]} path/to/tarvelin")
    # A terminated run still stops the processes it started (they live in sessions of their own).
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("terminated"))
    # The harness stands for a person looking at the screen: on a loaded
    # machine it must not look so late that a short-lived window is gone.
    try:
        os.nice(-5)
    except PermissionError:
        pass
    scenario(sys.argv[1])
    print("passed")
