#!/usr/bin/env python3
"""What a Wayland compositor shows, read from weston's protocol log.

A Wayland client cannot see other windows and no tool lists them; weston run
with "-l log,proto" writes every request and event of its clients into its
log. This reads that log (only what was added since the last call: the state
is kept in STATE) and answers, for the walks under Wayland:

  wayland-windows.py LOG STATE windows      each toplevel window: "<id>\t<title>"
  wayland-windows.py LOG STATE popups       each popup: "<id>\t<x>\t<y>\t<width>\t<height>"
                                            (its place beside its parent, as the compositor put it)
  wayland-windows.py LOG STATE focus        "<id>\t<title>" of the window that holds the keyboard
  wayland-windows.py LOG STATE owner TITLE  the title of the window the window TITLE belongs to
                                            (set_parent), "-" when it belongs to none

A window exists from its xdg_toplevel's creation to its destruction: Qt makes
it as a window shows and destroys it as the window hides.
"""
import os
import pickle
import re
import sys

LINE = re.compile(r"client (0x[0-9a-f]+) (rq|ev) ([a-z_0-9]+)@(\d+)\.([a-z_0-9]+)\((.*)\)$")
NEW_ID = re.compile(r"new id ([a-z_0-9]+)@(\d+)")
OBJECT = re.compile(r"([a-z_0-9]+)@(\d+)")


class State:
    def __init__(self):
        self.offset = 0
        self.xdg_surfaces = {}  # (client, xdg_surface id) -> wl_surface id
        self.toplevels = {}  # (client, toplevel id) -> {"surface", "title", "parent"}
        self.popups = {}  # (client, popup id) -> [x, y, w, h]
        self.focus = None  # (client, wl_surface id) holding the keyboard


def title_of(args):
    # set_title("text"): weston writes the text between quotes as it is.
    if args.startswith('"') and args.endswith('"'):
        return args[1:-1]
    return args


def apply(state, line):
    m = LINE.search(line)
    if not m:
        return
    client, kind, interface, oid, request, args = m.groups()
    key = (client, int(oid))
    new = NEW_ID.search(args)
    if interface == "xdg_wm_base" and request == "get_xdg_surface" and new:
        surface = OBJECT.findall(args[new.end():])
        if surface:
            state.xdg_surfaces[(client, int(new.group(2)))] = int(surface[0][1])
    elif interface == "xdg_surface" and request == "get_toplevel" and new:
        state.toplevels[(client, int(new.group(2)))] = {"surface": key, "title": "", "parent": None}
    elif interface == "xdg_surface" and request == "get_popup" and new:
        state.popups[(client, int(new.group(2)))] = [0, 0, 0, 0]
    elif interface == "xdg_toplevel" and key in state.toplevels:
        if request == "set_title":
            state.toplevels[key]["title"] = title_of(args)
        elif request == "set_parent":
            parent = OBJECT.search(args)
            state.toplevels[key]["parent"] = (client, int(parent.group(2))) if parent else None
        elif request == "destroy":
            del state.toplevels[key]
    elif interface == "xdg_popup" and key in state.popups:
        if kind == "ev" and request == "configure":
            try:
                state.popups[key] = [int(v) for v in args.split(",")]
            except ValueError:
                pass
        elif request == "destroy":
            del state.popups[key]
    elif interface == "wl_keyboard" and kind == "ev":
        surface = OBJECT.search(args)
        if request == "enter" and surface:
            state.focus = (client, int(surface.group(2)))
        elif request == "leave":
            state.focus = None


def read(log, state_file):
    state = State()
    if os.path.exists(state_file):
        with open(state_file, "rb") as f:
            state = pickle.load(f)
    with open(log, "rb") as f:
        f.seek(state.offset)
        data = f.read()
    end = data.rfind(b"\n") + 1  # whole lines only: the compositor may be writing one
    for raw in data[:end].splitlines():
        apply(state, raw.decode("utf-8", "replace"))
    state.offset += end
    with open(state_file + ".new", "wb") as f:
        pickle.dump(state, f)
    os.replace(state_file + ".new", state_file)
    return state


def name(key):
    return "%s:%d" % key


def main():
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    state = read(sys.argv[1], sys.argv[2])
    command = sys.argv[3]
    if command == "windows":
        for key, top in state.toplevels.items():
            print("%s\t%s" % (name(key), top["title"]))
    elif command == "popups":
        for key, place in state.popups.items():
            print("\t".join([name(key)] + [str(v) for v in place]))
    elif command == "focus":
        if state.focus:
            client, surface = state.focus
            for key, top in state.toplevels.items():
                if key[0] == client and state.xdg_surfaces.get(top["surface"]) == surface:
                    print("%s\t%s" % (name(key), top["title"]))
    elif command == "owner" and len(sys.argv) == 5:
        for top in state.toplevels.values():
            if top["title"] == sys.argv[4]:
                parent = state.toplevels.get(top["parent"]) if top["parent"] else None
                print(parent["title"] if parent else "-")
                break
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
