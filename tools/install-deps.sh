#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when some are missing.
set -euo pipefail

packages=(cmake ninja-build g++ make googletest libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev libboost-graph-dev ccache mold
          ghostscript  # ghostscript renders the PostScript driver's files in its tests
          hp2xx  # hp2xx reads the HP-GL/2 driver's files in its tests
          zlib1g-dev libdeflate-dev  # the PDF driver compresses its page contents
          poppler-utils  # pdftoppm and pdfinfo read the printer and PDF drivers' pages in their tests
          qpdf libxml2-utils librsvg2-bin  # test only: qpdf --check reads every PDF plot, xmllint and rsvg-convert every SVG plot
          qt6-base-dev fonts-liberation2  # the graphics window: Qt 6, and the faces its texts are drawn in
          xvfb xauth  # window screenshots on a virtual display
          xdotool imagemagick x11-apps  # test only: typing into and pressing buttons of the graphics window, and its screenshot (import, xwd)
          time  # test only: the peak memory of a whole run (READ of input without line ends)
          valgrind)  # benchmark only: callgrind counts the instructions of whole runs

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
