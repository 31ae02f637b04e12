#pragma once

// Pages that ask for a new window, shared by the tests of the page view and
// of the browser windows.

namespace TestSupport::NewWindowPages {

// Each page says when it has the keyboard by the title "Lista": a key sent
// before the page shows its first frame would be lost.
#define TARVELIN_READY_SCRIPT                                                                                          \
    "function ready() { requestAnimationFrame(function () { requestAnimationFrame("                                    \
    "function () { document.title = 'Lista'; }); }); }"                                                                \
    "window.onfocus = ready; if (document.hasFocus()) ready();"

// A focused link to /target with target="_blank".
constexpr char Link[] =
    "<html><head><title>Enlace</title></head><body>"
    "<a id=\"go\" href=\"/target\" target=\"_blank\">nueva</a>"
    "<script>document.getElementById('go').focus();" TARVELIN_READY_SCRIPT "</script></body></html>";
// Opens /target with window.open on a key press.
constexpr char Script[] = "<html><head><title>Guion</title></head><body><p>Una tecla abre la ventana.</p><script>"
                          "window.onkeydown = function () { document.title = 'Tecla ' + (window.open('/target') !== "
                          "null); };" TARVELIN_READY_SCRIPT "</script></body></html>";

// A link to /target that covers the whole view but for a strip along the bottom and the right.
constexpr char CoveringLink[] =
    "<html><head><title>Cubierta</title></head><body style=\"margin:0\">"
    "<a href=\"/target\" style=\"position:fixed;left:0;top:0;right:40px;bottom:40px;display:block\">toda</a>"
    "<script>" TARVELIN_READY_SCRIPT "</script></body></html>";

#undef TARVELIN_READY_SCRIPT

} // namespace TestSupport::NewWindowPages
