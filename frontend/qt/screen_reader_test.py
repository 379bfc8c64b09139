"""What a screen reader gets of meldpanel through AT-SPI, end to end.

On a display and a session bus of its own (Xvfb, dbus-daemon, and the
accessibility bus that the bus starts on demand), with the screen reader
switch on as a screen reader sets it, this starts meldpanel in a folder that
holds the example pair, reads its tree through pyatspi (the client library
that screen readers use), merges the pair by keys alone and checks that the
outcome is spoken: a notification shows with it, and the focus is on the
list, on the file chosen, which is named as the focus at start and after
a dialog. Exit status 0 when all holds, 1 with the reasons otherwise.

    python3 screen_reader_test.py MELDPANEL EXAMPLES_FOLDER
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

TITLE = "navmeld GUI v1.0"
AXIS, ALLIES = "dod_harbor_axis.wpt", "dod_harbor_allies.wpt"
DONE = "Done: dod_harborcombined.wpt written, 2 warnings"
WARNINGS = "Waypoints 32 and 65 have no paths"
# Long enough that the banner naming it is shortened on the screen.
FOLDER = "a_folder_of_waypoint_files_for_maps_of_many_kinds_and_sizes"

failures = []


def check(holds, what):
    if not holds:
        failures.append(what)
    return holds


class Session:
    """The test's own display and session bus, and the programs it starts:
    each in a process group of its own, all ended at the end."""

    def __init__(self, scratch):
        self.groups = []
        env = os.environ
        for name in ("HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"):
            env[name] = os.path.join(scratch, name.lower())
            os.makedirs(env[name], mode=0o700, exist_ok=True)
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
        env.pop("AT_SPI_BUS_ADDRESS", None)
        # On a free display of NAVMELD_TEST_DISPLAYS (tools/start-xvfb.sh),
        # whose Xvfb stays in the process group of the script's session.
        files = [os.path.join(scratch, name) for name in ("display", "xvfb.pid", "xvfb.log")]
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "start-xvfb.sh")
        starter = self.start(["sh", script] + files + ["-nolisten", "tcp", "-screen", "0", "1280x1024x24"],
                             stdout=subprocess.DEVNULL)
        if starter.wait() != 0:
            raise RuntimeError("Xvfb did not start")
        with open(files[0]) as number:
            display = number.read().strip()
        env["DISPLAY"] = ":" + display
        bus = self.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL)
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
        if not env["DBUS_SESSION_BUS_ADDRESS"]:
            raise RuntimeError("dbus-daemon did not start")

    def start(self, command, **options):
        process = subprocess.Popen(command, start_new_session=True, stdin=subprocess.DEVNULL, **options)
        self.groups.append(process)
        return process

    def end(self):
        for process in reversed(self.groups):
            try:
                os.killpg(process.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()


def turn_screen_reader_on():
    # As a screen reader does when it starts: toolkits then expose their
    # windows on the accessibility bus, which this starts.
    from gi.repository import Gio, GLib
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "ScreenReaderEnabled", GLib.Variant("b", True))),
                  None, Gio.DBusCallFlags.NONE, 10000, None)


def main(meldpanel, examples):
    scratch = tempfile.mkdtemp(prefix="navmeld-screen-reader-")
    session = None
    try:
        session = Session(scratch)
        turn_screen_reader_on()
        import pyatspi
        from gi.repository import GLib
        run(session, pyatspi, GLib, meldpanel, examples, scratch)
    finally:
        if session:
            session.end()
        shutil.rmtree(scratch, ignore_errors=True)
    for failure in failures:
        print("FAILED: " + failure)
    print("screen reader test: %s" % ("passed" if not failures else "%d failed" % len(failures)))
    return 1 if failures else 0


def run(session, pyatspi, GLib, meldpanel, examples, scratch):
    heard = []  # (event type, role, name, detail1), as they come

    def listen(event):
        try:
            heard.append((event.type, event.source.getRoleName(), event.source.name, event.detail1))
        except Exception:  # an object gone before it is read
            pass

    for kind in ("object:state-changed:showing", "object:state-changed:focused"):
        pyatspi.Registry.registerEventListener(listen, kind)

    def pump(seconds, until=lambda: False):
        end = time.time() + seconds
        context = GLib.MainContext.default()
        while time.time() < end and not until():
            while context.iteration(False):
                pass
            time.sleep(0.02)
        return until()

    folder = os.path.join(scratch, FOLDER)
    os.makedirs(folder)
    for name in (AXIS, ALLIES):
        shutil.copy(os.path.join(examples, name), folder)
    env = dict(os.environ, QT_QPA_PLATFORM="xcb")
    session.start([meldpanel], cwd=folder, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def application():
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "meldpanel":
                return app
        return None

    def frame_titled(title):
        app = application()
        for window in app or []:
            if window is not None and window.name == title:
                return window
        return None

    if not check(pump(30, lambda: frame_titled(TITLE) is not None), "meldpanel's window is on the bus"):
        return
    frame = frame_titled(TITLE)
    check(frame.getRoleName() == "frame", "the main window is a frame, not a %s" % frame.getRoleName())

    def named(parent, role):
        return [child.name for child in parent if child.getRoleName() == role]

    def panel(name):
        found = [child for child in frame if child.getRoleName() == "panel" and child.name == name]
        return found[0] if found else None

    setup, status = panel("Setup"), panel("Status")
    if not check(setup is not None and status is not None, "the frames Setup and Status"):
        return
    lists = [child for child in setup if child.getRoleName() == "list"]
    if check(len(lists) == 1, "one list"):
        check(lists[0].name == "Axis waypoint files", "the list named after its side: %r" % lists[0].name)
        check(named(lists[0], "list item") == [AXIS], "the list's entries: %r" % named(lists[0], "list item"))
    check(named(setup, "radio button") == ["Axis", "Allies"], "the options: %r" % named(setup, "radio button"))
    check(named(setup, "push button") == ["Combine", "Picture", "Folder..."],
          "the buttons: %r" % named(setup, "push button"))

    def keys(control):
        try:
            action = control.queryAction()
            return action.getKeyBinding(0) if action.nActions else ""
        except NotImplementedError:
            return ""

    # Combine and Picture, disabled, have no action yet.
    bindings = {child.name: keys(child) for child in setup if child.getRoleName() != "list"}
    check(bindings == {"Axis": "Alt+A", "Allies": "Alt+l", "Combine": "", "Picture": "", "Folder...": "Alt+F"},
          "the underlined letters' keys: %r" % bindings)

    def focused_now():
        return [(role, name) for kind, role, name, shown in heard if kind.endswith("focused") and shown]


    banner = "navmeld merges the .wpt files of " + os.path.realpath(folder)
    lines = [child.name for child in status]
    check(lines == ["meldpanel: the waypoint file combiner", banner, "File name must be *axis*.wpt"],
          "the status panel holds its lines whole, and no empty one: %r" % lines)
    check(all(child.getRoleName() == "label" and child.description == "" for child in status),
          "the lines are labels without a description: %r" % [(c.getRoleName(), c.description) for c in status])

    # Keys alone, on the window's input: Enter chooses the Axis file, Alt+L
    # the Allies option, Shift+Tab back to the list, Enter chooses the
    # Allies file, Alt+C presses Combine.
    windows = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", TITLE], capture_output=True,
                             text=True).stdout.split()
    if not check(len(windows) == 1, "one window titled %r: %r" % (TITLE, windows)):
        return
    subprocess.run(["xdotool", "windowfocus", "--sync", windows[0]], check=True)
    # At start the file under the keyboard is named: what Enter chooses.
    check(pump(10, lambda: ("list item", AXIS) in focused_now()),
          "at start the focus names the list's file: %r" % focused_now())
    for pressed, told in (("Return", "AXIS waypoint file = " + AXIS), ("alt+l", "File name must be *allies*.wpt"),
                          ("shift+Tab", None), ("Return", "ALLIES waypoint file = " + ALLIES),
                          ("alt+c", DONE + "\n" + WARNINGS)):
        subprocess.run(["xdotool", "key", pressed], check=True)
        if told:
            spoken = lambda: ("object:state-changed:showing", "notification", told, 1) in heard
            check(pump(30, spoken), "after %s, a notification says %r; heard: %r" % (pressed, told, heard))
        else:
            pump(0.5)

    focused = [(role, name) for kind, role, name, shown in heard if kind.endswith("focused") and shown]
    check(focused and focused[-1] in (("list", "Allies waypoint files"), ("list item", ALLIES)),
          "after Combine the focus is on the list: %r" % focused[-3:])
    lines = [child.name for child in status]
    check(lines[-2:] == [DONE, WARNINGS] and len(lines) == 6 and "" not in lines,
          "the panel after Combine: %r" % lines)
    check(("push button", "Picture") in [(child.getRoleName(), child.name) for child in setup] and
          {child.name: keys(child) for child in setup if child.getRoleName() == "push button"}.get("Picture") ==
          "Alt+P", "after a merge the Picture button has its key")

    # The folder chooser, cancelled: the keyboard is back on the list, on
    # the Allies file chosen, and that file is named.
    del heard[:]
    subprocess.run(["xdotool", "windowfocus", "--sync", windows[0]], check=True)
    subprocess.run(["xdotool", "key", "ctrl+o"], check=True)
    chooser = lambda: ("object:state-changed:showing", "dialog", "Folder of the waypoint files", 1) in heard
    if check(pump(30, chooser), "Ctrl+O opens the folder chooser: %r" % heard):
        # No window manager gives it the keyboard: the test does.
        dialogs = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "Folder of the waypoint files"],
                                 capture_output=True, text=True).stdout.split()
        if dialogs:
            subprocess.run(["xdotool", "windowfocus", "--sync", dialogs[0]], check=True)
        pump(0.5)
        del heard[:]
        subprocess.run(["xdotool", "key", "Escape"], check=True)
        pump(1)
        # And gives the keyboard back to the main window, as a window
        # manager would.
        subprocess.run(["xdotool", "windowfocus", "--sync", windows[0]], check=True)
        back = lambda: focused_now() and focused_now()[-1] == ("list item", ALLIES)
        check(pump(30, back), "after the chooser the focus names the chosen file: %r" % heard)

    console = frame_titled("navmeld: %s + %s" % (AXIS, ALLIES))
    if check(console is not None, "the console is a frame named by its title"):
        check(console.getRoleName() == "frame", "the console is a frame, not a %s" % console.getRoleName())
        texts = [child for child in console if child.getRoleName() == "text"]
        if check(len(texts) == 1, "the console holds one text"):
            text = texts[0]
            check(text.name == "navmeld's output", "the console's text is named: %r" % text.name)
            check(text.getState().contains(pyatspi.STATE_READ_ONLY), "the console's text is read-only")
            transcript = text.queryText().getText(0, -1)
            check("Saving dod_harborcombined.wpt" in transcript and
                  transcript.rstrip().endswith("[The program has ended, exit status 0.]"),
                  "the console's text is the transcript: %r" % transcript[-200:])
    check(os.path.exists(os.path.join(folder, "dod_harborcombined.wpt")), "the merge was written")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
