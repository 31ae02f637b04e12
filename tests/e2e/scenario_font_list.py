"""The toolbar's font list shows plain family names, and a new document starts
in an installed sans-serif family."""

import subprocess

from desktop import Session, check, main, selected, showing, wait_until


def families(command):
    lines = subprocess.run(command, check=True, capture_output=True, text=True).stdout.splitlines()
    return [name for line in lines for name in line.split(",")]


def sans_families():
    """fontconfig sorts every font by its nearness to sans-serif: the families
    before the first serif, monospace or symbol one are the sans families."""
    sans = []
    for name in families(["fc-match", "-s", "sans-serif", "family"]):
        if any(word in name for word in ("Serif", "Mono", "Math", "Symbol")):
            break
        sans.append(name)
    return sans


def font_list(session, toolbar):
    """The toolbar's font list. Qt on X11 names a combo box after its current
    item, whatever accessible name it was given, so the font list is told from
    the size list by its items: sizes are numbers, families are not."""
    def holds_families(combo):
        items = session.find_all("list item", root=combo)
        return items and not all(item.name.isdigit() for item in items)
    return session.find("combo box", root=toolbar, where=holds_families)


def current_item(session, combo):
    """Opens the list as a person would and reads the item it highlights, then closes it."""
    item = session.until(lambda: session.click(combo),
                         lambda: session.lookup("list item", root=combo, where=selected), "the open font list")
    session.key("Escape")
    popup = combo.getChildAtIndex(0)
    wait_until(lambda: not showing(popup), "the font list to close")
    return item.name


def scenario(executable):
    with Session("font-list", executable) as session:
        session.start_program()
        toolbar = session.find("tool bar", root=session.main_window())
        fonts = font_list(session, toolbar)
        names = [item.name for item in session.find_all("list item", root=fonts)]
        check(len(names) >= 3, f"the font list holds only {names}")
        bracketed = [name for name in names if "[" in name]
        check(not bracketed, f"the font list shows foundry names: {bracketed}")

        current = current_item(session, fonts)
        check(current in families(["fc-list", ":", "family"]),
              f"the new document's font {current!r} is not an installed family")
        check(current in sans_families(),
              f"the new document's font {current!r} is not a sans-serif family")


if __name__ == "__main__":
    main(scenario)
