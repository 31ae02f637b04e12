"""Files and links from the desktop: a link on the command line opens in a
browser window, a second start hands its file to the running program, and
closing a document with typed text asks before anything is lost."""

import os
import subprocess

from desktop import Session, check, main, wait_until

QUESTION = "¿Desea guardar los cambios en {}?"


def hand_over(session, *arguments):
    """Starts the program again, as a file manager does; it must hand over and end."""
    env = dict(session.env, QT_QPA_PLATFORM="xcb", QTWEBENGINE_DISABLE_SANDBOX="1")
    second = subprocess.run([session.executable, *arguments], env=env, cwd=session.dir, timeout=60,
                            capture_output=True)
    check(second.returncode == 0, f"the second start ended with status {second.returncode}")


def answer_question(session, caption, button):
    """Waits for the question about caption's changes and clicks button in it."""
    box = session.find("alert", name=lambda name: True,
                       where=lambda node: any(QUESTION.format(caption) in (child.name or "")
                                              for child in (node.getChildAtIndex(i) for i in range(node.childCount))
                                              if child is not None))
    session.click(session.find("push button", name=button, root=box))


def scenario(executable):
    with Session("desktop-files", executable) as session:
        server = session.serve({"x.html": "Página enlazada"})
        session.start_program(server.url("x.html"))
        server.wait_for_request("x.html")
        session.mdi_child("Página enlazada")

        notes = os.path.join(session.dir, "notas.txt")
        with open(notes, "w", encoding="utf-8") as file:
            file.write("primera línea\n")
        hand_over(session, notes)
        document = session.mdi_child(notes)

        session.key_to(session.find("text", root=document), "ctrl+End")
        # Plain ASCII: xdotool types other characters by remapping a key, which
        # a loaded display can miss; the accented line already in the file
        # shows the encoding is kept.
        session.type("mas texto")
        # Ctrl+F4 closes the active child window.
        session.key("ctrl+F4")
        answer_question(session, notes, "Cancelar")
        wait_until(lambda: document.name == notes, "the document to stay open after Cancelar")

        session.key_to(session.find("text", root=document), "ctrl+F4")
        answer_question(session, notes, "Sí")
        wait_until(lambda: all(child.name != notes for child in session.mdi_children()),
                   "the document to close once saved")
        with open(notes, encoding="utf-8") as file:
            saved = file.read()
        check(saved == "primera línea\nmas texto", f"the text file holds {saved!r}")


if __name__ == "__main__":
    main(scenario)
