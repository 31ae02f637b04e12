"""The toolbar's font and size lists show the formatting at the cursor: a word
given size 20 shows 20 when the cursor is in it, the rest of the line the size
it was typed in, and a selection over both an empty entry. A size chosen for
that selection goes to the whole selection."""

from desktop import Session, check, has_size, main, showing, text_of, wait_until


def size_list(session, toolbar):
    """The size list, told from the font list by its items: sizes are numbers."""
    def holds_sizes(combo):
        items = session.find_all("list item", root=combo)
        return items and all(item.name.isdigit() for item in items)
    return session.find("combo box", root=toolbar, where=holds_sizes)


def choose(session, combo, entry):
    """Opens the list with a click and picks the entry with the keys, as a person can."""
    names = [item.name for item in session.find_all("list item", root=combo)]
    session.click(combo)
    popup = combo.getChildAtIndex(0)
    wait_until(lambda: showing(popup) and has_size(popup), "the list to open")
    session.key("Home")
    for _ in range(names.index(entry)):
        session.key("Down")
    session.key("Return")
    wait_until(lambda: not showing(popup), "the list to close")
    wait_until(lambda: shown(combo) == entry, f"the list to show the chosen {entry}")


def shown(combo):
    """The entry the list shows, "" for none. Qt on X11 names a combo box after
    the entry it shows, and after its own accessible name when it shows none."""
    return "" if combo.name in (None, "Tamaño") else combo.name


def scenario(executable):
    with Session("font-lists-follow", executable) as session:
        session.start_program()
        document = session.mdi_child("Documento 1")
        toolbar = session.find("tool bar", root=session.main_window())
        sizes = size_list(session, toolbar)
        text = session.find("text", root=document)
        session.click(text)
        session.type("uno dos")
        wait_until(lambda: text_of(text) == "uno dos", "the typed words in the document")
        typed_size = shown(sizes)
        check(typed_size == "8", f"the size list shows {typed_size!r} at the start, not '8'")

        session.key("ctrl+shift+Left")
        choose(session, sizes, "20")
        session.click(text)
        session.key("End")
        wait_until(lambda: shown(sizes) == "20", "the size list to show 20 in the word made larger")
        session.key("Home")
        session.expect(lambda: wait_until(lambda: shown(sizes) == "8", "the size list to show 8 at the line's start",
                                          timeout=10), "the size list follows the cursor back")
        session.key("End")
        session.key("shift+Home")
        session.expect(lambda: wait_until(lambda: shown(sizes) == "", "an empty size entry for a mixed selection",
                                          timeout=10), "a mixed selection shows an empty size")
        session.screenshot(session.dir + "/mixed-selection.png")

        choose(session, sizes, "14")
        session.click(text)
        session.key("Home")
        wait_until(lambda: shown(sizes) == "14", "the chosen size at the line's start")
        session.key("End")
        wait_until(lambda: shown(sizes) == "14", "the chosen size at the line's end")


if __name__ == "__main__":
    main(scenario)
