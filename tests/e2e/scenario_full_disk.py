"""A document saved onto a full disk: the program says why, in Spanish, and
the file keeps what it held. The disk is a small memory file system, which
only root may mount; elsewhere the scenario says so and ends."""

import os
import subprocess

from desktop import Session, check, descendants, main, showing, wait_until

OLD = b"{\\rtf1\\ansi Carta original\\par}"


def fill(folder):
    """Writes into folder until the disk has no room left."""
    with open(os.path.join(folder, "relleno"), "wb", buffering=0) as filler:
        try:
            while True:
                filler.write(b"x" * 1024)
        except OSError:
            pass


def scenario(executable):
    with Session("full-disk", executable) as session:
        disk = os.path.join(session.dir, "disco")
        os.mkdir(disk)
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", disk]).returncode != 0:
            print("skipped: no small file system can be mounted here (needs root)")
            return
        try:
            letter = os.path.join(disk, "carta.rtf")
            with open(letter, "wb") as file:
                file.write(OLD)
            fill(disk)

            session.start_program(letter)
            document = session.mdi_child(letter)
            session.click(session.find("text", root=document))
            session.key("ctrl+End")
            session.type("mas texto " * 20)
            session.key("ctrl+g")

            expected = f"No se pudo guardar el documento en:\n{letter}\nNo queda espacio en el disco"
            box = wait_until(lambda: next(w for w in session.windows() if w.getRoleName() == "alert" and showing(w)),
                             "the message that the document was not saved")
            texts = [node.name for node in descendants(box, lambda node: bool(node.name))]
            session.expect(lambda: check(expected in texts, f"the message reads {texts}"),
                           "the message gives the system's reason in Spanish")
            session.key("Return")
            wait_until(lambda: box not in session.windows(), "the message to close")
            with open(letter, "rb") as file:
                kept = file.read()
            check(kept == OLD, f"the file now holds {kept!r}")
            names = sorted(os.listdir(disk))
            check(names == ["carta.rtf", "relleno"], f"the disk holds {names}")
        finally:
            subprocess.run(["umount", "-l", disk])


if __name__ == "__main__":
    main(scenario)
