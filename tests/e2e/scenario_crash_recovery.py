"""Typed work outlives a kill -9: the next start asks, in Spanish, whether to
bring back the window, and "Sí" opens it changed, with its text and caption."""

import os
import signal
import time

from desktop import Session, check, main, text_of, wait_until

TYPED = "Esto no se pierde"


def entries(session):
    root = os.path.join(session.dir, "home", ".local", "state", "tarvelin", "recovery")
    found = []
    for folder, _, files in os.walk(root):
        found += [os.path.join(folder, name) for name in files if name.endswith(".entry")]
    return found


def scenario(executable):
    with Session("crash-recovery", executable) as session:
        session.start_program()
        document = session.mdi_child("Documento 1")
        text = session.find("text", root=document)
        session.focus(text)
        session.type(TYPED)
        wait_until(lambda: text_of(text) == TYPED, "the typed text")
        # The copy is on disk at most two seconds after the typing.
        typed_at = time.monotonic()
        wait_until(lambda: entries(session), "a recovery copy of the document", timeout=10)
        check(time.monotonic() - typed_at <= 2.5, "the copy took over two seconds to appear")
        os.killpg(session.app_process.pid, signal.SIGKILL)
        session.app_process.wait()

        session._app = None
        session.start_program()
        question = session.find("alert", root=session.app(), timeout=30)
        label = " ".join(node.name for node in session.find_all("label", root=question))
        check("Tarvelin no se cerró correctamente" in label and "Documento 1" in label,
              f"the question reads {label!r}")
        session.screenshot(os.path.join(session.dir, "question.png"))
        session.click(session.find("push button", name="Sí", root=question))

        document = session.mdi_child("Documento 1")
        text = session.find("text", root=document)
        wait_until(lambda: text_of(text) == TYPED, "the recovered text")
        session.screenshot(os.path.join(session.dir, "recovered.png"))


if __name__ == "__main__":
    main(scenario)
