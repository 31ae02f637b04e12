"""The splash, painted in its blue, is a top-level window before the main window
shows maximized with "Documento 1"."""

import time

from desktop import DEFAULT_TIMEOUT, SCREEN_HEIGHT, SCREEN_WIDTH, ScreenReader, Session, Timeout, check, extents, main

SPLASH_BLUE = (128, 128, 255)
SPLASH_SIZE = (497, 310)  # 7455 x 4650 twips at 96 DPI
# Logo and texts cover the rest; an unpainted splash shows none of its blue.
PAINTED_SHARE = 0.5


def watch_splash(screen):
    """Looks at the splash on the screen over and over from the moment it is
    mapped until it unmaps, then at its last contents, which the X server
    kept; a paint the looks at the screen missed on a busy machine still counts.

    Returns the best share of splash blue that a look showed, and the number of looks.
    """
    _, splash, offset, contents = screen.wait_mapped(*SPLASH_SIZE)
    best, looks = 0.0, 0
    deadline = time.monotonic() + DEFAULT_TIMEOUT
    while (rect := screen.rect(splash)) is not None:
        best = max(best, screen.share(rect, SPLASH_BLUE))
        looks += 1
        if time.monotonic() > deadline:
            raise Timeout(f"the splash is still on screen after {DEFAULT_TIMEOUT} s")
    best = max(best, screen.share((*offset, *SPLASH_SIZE), SPLASH_BLUE, contents))
    return best, looks + 1


def scenario(executable):
    with Session("start", executable) as session, ScreenReader(session.env["DISPLAY"]) as screen:
        screen.watch_maps()
        session.start_program()
        best, looks = watch_splash(screen)
        session.expect(lambda: check(best >= PAINTED_SHARE, f"no look at the splash while it was mapped showed "
                                     f"its blue on {PAINTED_SHARE:.0%} of it (best {best:.0%} of {looks} looks)"),
                       "the splash is painted while it is on screen")

        main_window = session.main_window()
        x, y, w, h = extents(main_window)
        check(w >= SCREEN_WIDTH - 10 and y + h >= SCREEN_HEIGHT - 10, f"the main window {x, y, w, h} is not maximized")
        session.wait_maximized(session.mdi_child("Documento 1"))
        check(not screen.viewable_windows(*SPLASH_SIZE), "the splash is back on screen with the main window")


if __name__ == "__main__":
    main(scenario)
