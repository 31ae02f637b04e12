"""Ctrl+N adds numbered documents; Ventana > Cascada leaves every document
usable, and the two tilings fill the client area without overlap."""

from desktop import Session, check, extents, main, overlap, wait_until

WHITE = (255, 255, 255)


def documents(session):
    return [child for child in session.mdi_children() if child.name.startswith("Documento")]


def text_area(session, document):
    return extents(session.find("text", root=document))


def check_cascade(session, area):
    """Each cascaded document is big enough to use and shows some of its white text area."""
    docs = documents(session)
    wait_until(lambda: all(extents(d)[2] < area[2] and extents(d)[2] >= 200 and extents(d)[3] >= 150 for d in docs),
               "cascaded documents of at least 200x150 pixels")
    shot = session.screenshot()
    for doc in docs:
        box = text_area(session, doc)
        white = shot.fraction(box, WHITE) * box[2] * box[3]
        check(box[2] >= 150 and box[3] >= 80, f"'{doc.name}' has a text area of only {box[2]}x{box[3]}")
        check(white >= 1000, f"'{doc.name}' shows only {white:.0f} white pixels of its text area {box}")


def check_tiled(session, area, full_side):
    """The documents lie inside the client area, never overlap, cover it, and span its full width or height."""
    def arranged():
        boxes = [extents(d) for d in documents(session)]
        spans = all(abs(b[full_side + 2] - area[full_side + 2]) <= 4 for b in boxes)
        return spans and sum(b[2] * b[3] for b in boxes) >= 0.95 * area[2] * area[3] and boxes
    boxes = wait_until(arranged, f"documents spanning the client area's {'width' if full_side == 0 else 'height'}")
    for i, a in enumerate(boxes):
        check(a[0] >= area[0] - 2 and a[1] >= area[1] - 2 and a[0] + a[2] <= area[0] + area[2] + 2
              and a[1] + a[3] <= area[1] + area[3] + 2, f"document {a} reaches outside the client area {area}")
        for b in boxes[i + 1:]:
            check(overlap(a, b) <= 4 * max(a[2], a[3]), f"documents {a} and {b} overlap")


def scenario(executable):
    with Session("documents", executable) as session:
        session.start_program()
        session.mdi_child("Documento 1")
        session.activate(session.main_x_window())
        for number in (2, 3):
            session.key("ctrl+n")
            session.mdi_child(f"Documento {number}")
        area = extents(session.mdi_area())

        session.menu("Ventana", "Cascada")
        session.expect(lambda: check_cascade(session, area), "Cascada")
        session.menu("Ventana", "Alineación Horizontal")
        session.expect(lambda: check_tiled(session, area, full_side=0), "Alineación Horizontal")
        session.menu("Ventana", "Alineación Vertical")
        session.expect(lambda: check_tiled(session, area, full_side=1), "Alineación Vertical")


if __name__ == "__main__":
    main(scenario)
