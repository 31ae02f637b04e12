"""The HTML editor's "Vista" shows its page in the preview browser, whose
address box loads pages from a local server and says "Working..." meanwhile."""

from desktop import Session, check, main

WORKING_CAPTION = "Working..."

def scenario(executable):
    with Session("htmledit-preview", executable) as session:
        server = session.serve({"index.html": "Página local de prueba", "slow.html": "Página lenta"},
                               slow={"slow.html"})
        session.start_program()
        session.main_window()
        session.menu("Extras", "Editor HTML")
        editor = session.mdi_child(lambda name: name.startswith("Tarvelin :Editor HTML"))
        session.click(session.find("push button", name="Vista", root=editor))

        # The editor's new page has the title "Web Page".
        preview = session.mdi_child("Web Page")
        with open(session.beside_program("preview.html"), encoding="utf-8", errors="replace") as page:
            check("<TITLE>Web Page</TITLE>" in page.read(), "preview.html does not hold the editor's page")

        session.check_address_box(preview, server, WORKING_CAPTION)

if __name__ == "__main__":
    main(scenario)
