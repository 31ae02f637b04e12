"""The clipboard on a real display: Ctrl+V and a middle click with nothing on
the clipboard leave a document and the HTML editor as they were (and the
program running); "Copiar" offers the words as plain text and the formatting
as RTF to other programs, read here with xclip."""

import subprocess

from desktop import Session, center, check, main, text_of, wait_until


def clipboard(session, target):
    return subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", target], env=session.env,
                          capture_output=True, timeout=10).stdout


def paste_nothing(session, box, what):
    """Ctrl+V into box, which has the focus, then a middle click into it."""
    before = text_of(box)
    session.key("ctrl+v")
    x, y = center(box)
    session.click((x + 30, y + 30), button=2)
    wait_until(lambda: session.app_process.poll() is None, "the program to stay up", timeout=2)
    check(session.app_process.poll() is None, f"the program ended on a paste into {what}")
    check(text_of(box) == before, f"an empty paste changed {what}: {text_of(box)!r}")


def scenario(executable):
    with Session("clipboard", executable) as session:
        session.start_program()
        document = session.mdi_child("Documento 1")
        text = session.find("text", root=document)
        check(clipboard(session, "TARGETS") == b"", "the clipboard is not empty at the start")
        session.focus(text)
        session.type("Hola mundo")
        wait_until(lambda: text_of(text) == "Hola mundo", "the typed text")
        paste_nothing(session, text, "a document")

        session.menu("Extras", "Editor HTML")
        editor = session.mdi_child(lambda name: name.startswith("Tarvelin :Editor HTML"))
        source = session.find("text", root=editor)
        session.focus(source)
        paste_nothing(session, source, "the HTML editor")
        session.click(session.find("push button", name="Cerrar", root=editor))
        wait_until(lambda: not any(c.name.startswith("Tarvelin :Editor HTML") for c in session.mdi_children()),
                   "the HTML editor to close")

        session.key_to(text, "ctrl+End", "shift+ctrl+Home")
        session.menu("Edición", "Copiar")
        wait_until(lambda: clipboard(session, "text/plain") == "Hola mundo".encode(), "the words as plain text")
        rtf = clipboard(session, "text/rtf")
        check(rtf.startswith(b"{\\rtf") and b"Hola mundo" in rtf, f"no RTF on the clipboard: {rtf[:80]!r}")
        check(clipboard(session, "UTF8_STRING") == "Hola mundo".encode(), "no UTF8_STRING for older programs")
        session.screenshot(session.dir + "/clipboard.png")


if __name__ == "__main__":
    main(scenario)
