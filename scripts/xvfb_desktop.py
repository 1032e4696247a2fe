"""A real desktop for the game under Xvfb: the X server, game windows, a pointer.

Shared by the scripts that play real `velmora` windows with the mouse alone
(xvfb_mouse_level.py, xvfb_two_windows.py). Each game runs with `--screen-map FILE`,
so the script knows where the game draws its controls and texts (layout units, 720 x
1280 from the lower left) and turns them into screen pixels of the game's window, as
a player's eye would. Presses go through the X test extension to whatever window is
under the pointer, as a real mouse's would.
"""
import ctypes
import json
import os
import subprocess
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class _XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int),
                ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class Desktop:
    """One Xvfb screen (on a display number it picks itself) and a pointer on it."""

    def __init__(self, width, height):
        for attempt in range(5):
            read_fd, write_fd = os.pipe()
            self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                                          f"{width}x{height}x24"], pass_fds=[write_fd],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(write_fd)
            self.display = ":" + os.read(read_fd, 16).decode().strip()
            os.close(read_fd)
            time.sleep(0.3)
            if self.xvfb.poll() is None and self.display != ":":
                break
            # Another server took the same number at the same moment: try again.
            self.xvfb.wait()
        self.width, self.height = width, height
        x11 = ctypes.CDLL("libX11.so.6")
        xt = ctypes.CDLL("libXtst.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                   ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                   ctypes.POINTER(ctypes.c_uint)]
        x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                             ctypes.POINTER(_XWindowAttributes)]
        x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                       ctypes.c_ulong]
        x11.XRaiseWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XFree.argtypes = [ctypes.c_void_p]
        x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        xt.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                            ctypes.c_int, ctypes.c_ulong]
        xt.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                            ctypes.c_ulong]
        xt.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                         ctypes.c_ulong]
        self.x11, self.xt = x11, xt
        self.d = None
        for _ in range(20):
            self.d = x11.XOpenDisplay(self.display.encode())
            if self.d:
                break
            time.sleep(0.25)
        if not self.d:
            raise RuntimeError("cannot open the Xvfb display " + self.display)

    def close(self):
        self.xvfb.terminate()
        self.xvfb.wait()

    def windows(self):
        """The mapped top-level windows: (id, x, y, width, height)."""
        root = self.x11.XDefaultRootWindow(self.d)
        r, p = ctypes.c_ulong(), ctypes.c_ulong()
        kids = ctypes.POINTER(ctypes.c_ulong)()
        n = ctypes.c_uint()
        self.x11.XQueryTree(self.d, root, ctypes.byref(r), ctypes.byref(p), ctypes.byref(kids),
                            ctypes.byref(n))
        out = []
        for i in range(n.value):
            a = _XWindowAttributes()
            self.x11.XGetWindowAttributes(self.d, kids[i], ctypes.byref(a))
            if a.map_state == 2 and a.width > 100:  # IsViewable
                out.append((kids[i], a.x, a.y, a.width, a.height))
        if kids:
            self.x11.XFree(kids)
        return out

    def focus(self, window):
        """Gives a window the keyboard focus (no window manager does it here)."""
        self.x11.XRaiseWindow(self.d, window)
        self.x11.XSetInputFocus(self.d, window, 1, 0)  # RevertToPointerRoot, CurrentTime
        self.x11.XSync(self.d, 0)

    def move(self, x, y):
        self.xt.XTestFakeMotionEvent(self.d, -1, int(x), int(y), 0)
        self.x11.XFlush(self.d)

    def button(self, down):
        self.xt.XTestFakeButtonEvent(self.d, 1, 1 if down else 0, 0)
        self.x11.XFlush(self.d)

    def click(self, x, y):
        self.move(x, y)
        time.sleep(0.12)
        self.button(True)
        time.sleep(0.1)
        self.button(False)
        time.sleep(0.1)

    def drag(self, x0, y0, x1, y1, seconds=0.25, steps=12):
        self.move(x0, y0)
        time.sleep(0.1)
        self.button(True)
        time.sleep(0.05)
        for i in range(1, steps + 1):
            self.move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps)
            time.sleep(seconds / steps)
        self.button(False)
        time.sleep(0.1)

    def key(self, keysym):
        code = self.x11.XKeysymToKeycode(self.d, keysym)
        for down in (1, 0):
            self.xt.XTestFakeKeyEvent(self.d, code, down, 0)
            self.x11.XFlush(self.d)
            time.sleep(0.08)

    def screenshot(self, path):
        subprocess.run(["import", "-display", self.display, "-window", "root", path],
                       check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class Game:
    """One velmora process with its own data folder and screen map, and its window."""

    def __init__(self, desktop, build, args, name="velmora", env=None, window=None, data=None):
        self.desktop = desktop
        self.name = name
        # A data folder of its own, or the one of an earlier run (the same player again).
        self.data = data or tempfile.mkdtemp(prefix=f"velmora-{name}-")
        self.map_file = os.path.join(self.data, "screen_map.json")
        folder = os.path.join(self.data, "velmora")
        os.makedirs(folder, exist_ok=True)
        if window:
            # Where the window opens: the game remembers its last place in its settings.
            x, y, w, h = window
            with open(os.path.join(folder, "settings.json"), "w") as f:
                json.dump({"WindowX": x, "WindowY": y, "WindowWidth": w, "WindowHeight": h,
                           "WindowFullscreen": 0}, f)
        full_env = dict(os.environ, DISPLAY=desktop.display, XDG_DATA_HOME=self.data,
                        SDL_AUDIODRIVER="dummy")
        full_env.pop("VELMORA_SERVER_URL", None)
        full_env.update(env or {})
        self.log_path = os.path.join(self.data, "stderr.txt")
        self.log = open(self.log_path, "a")
        self.proc = subprocess.Popen([os.path.join(build, "app", "velmora"), "--screen-map",
                                      self.map_file] + list(args), env=full_env,
                                     stderr=self.log, stdout=subprocess.DEVNULL)
        self.window = None  # (id, x, y, w, h)

    def folder(self):
        return os.path.join(self.data, "velmora")

    def stderr(self):
        if not self.log.closed:
            self.log.flush()
        with open(self.log_path, errors="replace") as f:
            return f.read()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()

    def screen(self):
        """The game's last screen map, or None before its first."""
        try:
            with open(self.map_file) as f:
                return json.load(f)
        except (OSError, ValueError):
            return None

    def to_pixels(self, x, y):
        """Layout units (from the lower left) to desktop pixels: the 9:16 canvas is
        fitted into the window and centred (letterboxed)."""
        _, wx, wy, ww, wh = self.window
        scale = min(ww / 720, wh / 1280)
        ox = wx + (ww - 720 * scale) / 2
        oy = wy + (wh - 1280 * scale) / 2
        return ox + x * scale, oy + (1280 - y) * scale

    def centre(self, item):
        return self.to_pixels(item["x"] + item["w"] / 2, item["y"] + item["h"] / 2)

    def press(self, item):
        self.desktop.click(*self.centre(item))
