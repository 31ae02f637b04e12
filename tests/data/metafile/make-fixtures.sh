#!/usr/bin/env bash
# Remakes the metafile fixtures from logo.svg with LibreOffice (Debian
# packages libreoffice-draw-nogui and libreoffice-writer-nogui): Draw turns
# the drawing into WMF and EMF, Writer saves a page holding each as RTF.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp logo.svg "$work/"
(cd "$work" && soffice --headless --convert-to wmf logo.svg && soffice --headless --convert-to emf logo.svg)
for kind in wmf emf; do
    cat > "$work/logo-$kind.html" <<HTML
<html><body><p>Logo $kind:</p><p><img src="logo.$kind" width="114" height="54"></p><p>Fin.</p></body></html>
HTML
    (cd "$work" && soffice --headless --infilter="HTML (StarWriter)" --convert-to rtf "logo-$kind.html")
done
cp "$work"/logo.wmf "$work"/logo.emf "$work"/logo-wmf.rtf "$work"/logo-emf.rtf .
