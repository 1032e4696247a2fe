"""A real desktop for the game under Xvfb: the X server, game windows, a pointer.

Shared by the scripts that play real `velmora` windows (first_minutes.py,
hot_seat_from_menu.py, xvfb_new_player.py, xvfb_mouse_level.py, xvfb_two_windows.py).
A game run with `--screen-map FILE` tells the script where it draws its controls and
texts (layout units, 720 x 1280 from the lower left), which `Game` turns into screen
pixels of the game's window, as a player's eye would; the others press fixed layout
points of the window the game opens by itself (`portrait_place`). Presses go through
the X test extension to whatever window is under the pointer, as a real mouse's would.
"""
import configparser
import ctypes
import json
import os
import queue
import re
import struct
import subprocess
import tempfile
import threading
import time
import zlib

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


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


def level_position(level):
    """Where a level's button is on world 1's map (map units from the lower left)."""
    ini = configparser.ConfigParser()
    ini.read(os.path.join(ROOT, "resources", "StoryModeWorlds", "World1.ini"))
    section = ini[f"level_{level}"]
    return float(section["x"]), float(section["y"])


def portrait_place(screen_w, screen_h):
    """Where the game opens its window by itself: portrait, centred, as tall as the
    screen allows (at most 1280; no window manager, so no title bar). (x, y, w, h)."""
    h = min(screen_h, 1280)
    w = h * 9 // 16
    return (screen_w - w) // 2, (screen_h - h) // 2, w, h


def layout_to_pixels(place, x, y):
    """Layout units (from the lower left) to desktop pixels of a window at place
    (x, y, w, h): the 9:16 canvas is fitted into the window and centred (letterboxed)."""
    wx, wy, ww, wh = place
    scale = min(ww / 720, wh / 1280)
    ox = wx + (ww - 720 * scale) / 2
    oy = wy + (wh - 1280 * scale) / 2
    return ox + x * scale, oy + (1280 - y) * scale


def write_png(path, width, height, rgb):
    """RGB bytes, row by row from the top, as a PNG (no imaging library needed)."""
    rows = b"".join(b"\0" + rgb[y * width * 3:(y + 1) * width * 3] for y in range(height))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows, 6)))
        f.write(chunk(b"IEND", b""))


def parse_arguments(parser, minutes):
    """The options every mouse-driven script takes after its own: BUILD_DIR, --shots DIR
    (made if missing) and --minutes, how long the play may take."""
    parser.add_argument("build", nargs="?", default=os.path.join(ROOT, "build"))
    parser.add_argument("--shots", help="keep screenshots here")
    parser.add_argument("--minutes", type=float, default=minutes)
    args = parser.parse_args()
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
    return args


def start_server(build, args, stderr=subprocess.DEVNULL, timeout=20):
    """velmora-server on 127.0.0.1 with a port of its own choosing: (process, "host:port").
    Its output is read on after the line that says where it listens, so it never
    blocks on a full pipe."""
    server = subprocess.Popen([os.path.join(build, "app", "velmora-server"), "--listen",
                               "127.0.0.1", "--port", "0"] + list(args),
                              stdout=subprocess.PIPE, stderr=stderr, text=True)
    lines = queue.Queue()

    def read():
        for line in server.stdout:
            lines.put(line)
        lines.put("")

    threading.Thread(target=read, daemon=True).start()
    deadline = time.time() + timeout
    line = ""
    while time.time() < deadline:
        try:
            line = lines.get(timeout=max(0.01, deadline - time.time()))
        except queue.Empty:
            break
        if not line:
            break
        if m := re.search(r"listening on (127\.0\.0\.1:\d+)", line):
            return server, m.group(1)
    server.kill()
    server.wait()
    raise RuntimeError("velmora-server did not say where it listens: " + line.strip())


class Desktop:
    """One Xvfb screen (on a display number it picks itself) and a pointer on it."""

    def __init__(self, width, height):
        for attempt in range(5):
            read_fd, write_fd = os.pipe()
            self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                                          f"{width}x{height}x24", "-nolisten", "tcp"],
                                         pass_fds=[write_fd],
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
        x11.XStringToKeysym.restype = ctypes.c_ulong
        x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x11.XGetImage.restype = ctypes.POINTER(_XImage)
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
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

    def wait_for(self, find, timeout):
        """find() again and again until it gives something, or None after timeout seconds."""
        deadline = time.time() + timeout
        while True:
            found = find()
            if found or time.time() >= deadline:
                return found or None
            time.sleep(0.3)

    def window_at(self, x, y):
        """The mapped top-level window whose corner is at (x, y), or None."""
        return next((w for w in self.windows() if (w[1], w[2]) == (x, y)), None)

    def wait_window(self, timeout=30, at=None):
        """The first mapped window (or the one with its corner at `at`) once it is up,
        or None after timeout seconds."""
        if at:
            return self.wait_for(lambda: self.window_at(*at), timeout)
        return self.wait_for(lambda: next(iter(self.windows()), None), timeout)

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

    def drag(self, x0, y0, x1, y1, seconds=0.25, steps=12, hold=0.0):
        """A press moved from one point to another; held still for `hold` seconds before
        the release, it is a slow drag rather than a flick."""
        self.move(x0, y0)
        time.sleep(0.1)
        self.button(True)
        time.sleep(0.05)
        for i in range(1, steps + 1):
            self.move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps)
            time.sleep(seconds / steps)
        time.sleep(hold)
        self.button(False)
        time.sleep(0.1)

    def key(self, keysym):
        """Presses and releases a key, given by its keysym or its X name ("Return")."""
        name = keysym if isinstance(keysym, str) else f"{keysym:#x}"
        if isinstance(keysym, str):
            keysym = self.x11.XStringToKeysym(keysym.encode())
        code = self.x11.XKeysymToKeycode(self.d, keysym) if keysym else 0
        if not code:
            raise RuntimeError("no key for " + name)
        for down in (1, 0):
            self.xt.XTestFakeKeyEvent(self.d, code, down, 0)
            self.x11.XFlush(self.d)
            time.sleep(0.08)

    def type(self, text):
        """Letters, digits and spaces typed one key after the other."""
        for ch in text:
            self.key(ch.lower() if ch.isalpha() else {" ": "space"}.get(ch, ch))

    def grab(self, x, y, width, height):
        """A rectangle of the screen as RGB bytes, row by row from the top."""
        root = self.x11.XDefaultRootWindow(self.d)
        image = self.x11.XGetImage(self.d, root, x, y, width, height, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            raise RuntimeError("XGetImage failed")
        im = image.contents
        if im.bits_per_pixel != 32 or im.red_mask != 0xFF0000 or im.blue_mask != 0xFF:
            self.x11.XFree(im.data)
            self.x11.XFree(image)
            raise RuntimeError("unexpected pixel format of the screen")
        raw = ctypes.string_at(im.data, im.bytes_per_line * height)
        stride = im.bytes_per_line
        self.x11.XFree(im.data)
        self.x11.XFree(image)
        bgrx = b"".join(raw[r * stride:r * stride + width * 4] for r in range(height))
        rgb = bytearray(width * height * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = bgrx[2::4], bgrx[1::4], bgrx[0::4]
        return bytes(rgb)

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
        """Layout units (from the lower left) to desktop pixels of the game's window."""
        return layout_to_pixels(self.window[1:], x, y)

    def centre(self, item):
        return self.to_pixels(item["x"] + item["w"] / 2, item["y"] + item["h"] / 2)

    def press(self, item):
        self.desktop.click(*self.centre(item))

    def click(self, x, y):
        """A click on a layout point of the window (units from the lower left)."""
        self.desktop.click(*self.to_pixels(x, y))
