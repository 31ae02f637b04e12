"""A report whose table rows are defined after their cells, as some writers
put them: it opens with the title spanning the table and the total spanning
two columns, and after a word is typed and the document saved with Ctrl+G
the file's rows have the same cells and edges as the report's."""

import os
import re
import shutil

from desktop import Session, check, main, text_of, wait_until

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "rtf", "definition-after-cells.rtf")

# The right edge of each cell, row by row, as the report defines them.
ROWS = [[4500], [2000, 3250, 4500], [2000, 3250, 4500], [2000, 3250, 4500], [3250, 4500]]


def row_edges(rtf):
    rows = []
    for row in rtf.split(b"\\row")[:-1]:
        definition = row[row.rfind(b"\\trowd"):]
        rows.append([int(edge) for edge in re.findall(rb"\\cellx(-?\d+)", definition)])
    return rows


def scenario(executable):
    with Session("late-table-rows", executable) as session:
        path = os.path.join(session.dir, "informe.rtf")
        shutil.copyfile(FIXTURE, path)
        before = os.path.getmtime(path)

        session.start_program(path)
        document = session.mdi_child(path)
        text = session.find("text", root=document)
        wait_until(lambda: "Total de los dos meses" in text_of(text), "the report's table")
        session.screenshot(os.path.join(session.dir, "late-table-rows.png"))

        session.key_to(text, "ctrl+End")
        session.until(lambda: session.type(" Fin"), lambda: "Fin" in text_of(text), "the typed word")
        session.key_to(text, "ctrl+g")
        wait_until(lambda: os.path.getmtime(path) != before, "the document to be saved")
        with open(path, "rb") as file:
            saved = file.read()
        check(row_edges(saved) == ROWS, f"the saved rows are {row_edges(saved)}, not {ROWS}")
        check(b"Resumen del trimestre" in saved and b" Fin" in saved, "text is missing from the saved file")


if __name__ == "__main__":
    main(scenario)
