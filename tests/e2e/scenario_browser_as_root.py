"""Run as root without the sandbox switch, a browser window says why it shows
no page, and the program and its documents stay."""

import os

from desktop import Session, check, main, text_of, wait_until

TYPED = "Mi documento"


def scenario(executable):
    if os.geteuid() != 0:
        print("skipped: not running as root")
        return
    with Session("browser-as-root", executable) as session:
        session.start_program(env={"QTWEBENGINE_DISABLE_SANDBOX": None, "QTWEBENGINE_CHROMIUM_FLAGS": None})
        document = session.mdi_child("Documento 1")
        text = session.find("text", root=document)
        session.focus(text)
        session.type(TYPED)
        wait_until(lambda: text_of(text) == TYPED, "the typed text")

        session.menu("Extras", "Navegador de Internet")
        message = session.find("label", name=lambda name: name.startswith("No se pudo cargar el navegador web:"),
                               timeout=30)
        check("root" in message.name, f"the message does not give the reason: {message.name!r}")
        session.screenshot(os.path.join(session.dir, "browser-as-root.png"))
        check(session.app_process.poll() is None, "the program ended when the browser opened")
        check(text_of(text) == TYPED, "the document lost its text")


if __name__ == "__main__":
    main(scenario)
