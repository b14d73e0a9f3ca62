#!/usr/bin/python3
"""Reads a running program's windows as a screen reader does, through AT-SPI,
and prints one line per thing found, tab-separated:
  node   <window> <role> <name> <states>   every control of the window
  header <window> <table> <column> <text>  a table's column headers
  cell   <window> <table> <row> <column> <text> <icon: yes/no>
Tables are read through their Table interface, row by row, and not walked as
children (a walker asks for every cell). Usage: read_accessible.py PROGRAM
[WINDOW-TITLE-PREFIX...]"""
import sys
import time

import pyatspi


def clean(text):
    return (text or "").replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def application(name):
    # The bridge registers the program a moment after its first window shows.
    for _ in range(100):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == name:
                return app
        time.sleep(0.1)
    sys.exit("no application named %s on the accessibility bus" % name)


def read_table(window, node):
    table = node.queryTable()
    name = clean(node.name)
    for column in range(table.nColumns):
        header = table.getColumnHeader(column)
        print("\t".join(["header", window, name, str(column), clean(header.name if header else "")]))
    for row in range(table.nRows):
        for column in range(table.nColumns):
            cell = table.getAccessibleAt(row, column)
            if cell is None:
                continue
            icon = "no"
            try:
                image = cell.queryImage()
                icon = "yes" if image.getImageSize()[0] > 0 else "no"
            except NotImplementedError:
                pass
            # An icon and a text in one cell come as a cell of two parts.
            text = cell.name
            for part in cell:
                if part is None:
                    continue
                if part.getRole() == pyatspi.ROLE_TABLE_CELL and part.name:
                    text = text or part.name
                try:
                    if part.queryImage().getImageSize()[0] > 0:
                        icon = "yes"
                except NotImplementedError:
                    pass
            print("\t".join(["cell", window, name, str(row), str(column), clean(text), icon]))


def walk(window, node):
    if node is None:
        return
    states = node.getState()
    shown = "showing" if states.contains(pyatspi.STATE_SHOWING) else "hidden"
    focused = ",focused" if states.contains(pyatspi.STATE_FOCUSED) else ""
    print("\t".join(["node", window, node.getRoleName(), clean(node.name), shown + focused]))
    if node.getRole() in (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE):
        read_table(window, node)
        return
    for child in node:
        walk(window, child)


def main():
    app = application(sys.argv[1])
    prefixes = sys.argv[2:]
    for window in app:
        if window is None:
            continue
        if prefixes and not any(window.name.startswith(p) for p in prefixes):
            continue
        walk(clean(window.name), window)


main()
