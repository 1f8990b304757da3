#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, when missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache pkg-config
  # lld: links the fifty programs three times as fast as the default linker
  lld
  qt6-base-dev qt6-qpa-plugins qt6-image-formats-plugins libssl-dev libgl-dev libvulkan-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libproj-dev
  # GDAL's C library: the reference of the shapefile reading benchmark (bench/), of the geometry
  # text readers' tests (test_gis_vector) and the peer that reads our .prj texts in the catalogue
  # check (test_gis_cs_e2e); the program never links it
  libgdal-dev
  # libjpeg-turbo: encodes the pixel store's JPEG tiles (gis links it) and is the reference of the
  # JPEG decoding benchmark; its cjpeg, djpeg and jpegtran make the JPEG fixtures
  # (tests/fixtures/jpeg/COMMANDS.txt)
  libjpeg62-turbo-dev libjpeg-turbo-progs
  # GeographicLib: the reference of the grid reference benchmark and of the GEOREF fixture harness
  libgeographiclib-dev
  fonts-dejavu-core
  # Symbola: the stand-in of the symbol fonts (Wingdings, Webdings, Symbol) that symbols draw
  fonts-symbola
  # A freedesktop icon theme: the images of the commands on the bars (PNG sizes, no SVG plugin needed)
  adwaita-icon-theme
  qt6-pdf-dev libsqlcipher0 sqlcipher
  # sqlite3: the tests make and inspect SQLite databases with it
  sqlite3
  # Python 3's csv module reads the attribute grid's CSV exports in a check script of the tests;
  # its sqlite3, zlib and struct modules build the pixel store fixtures
  python3
  libcurl4-openssl-dev
  # zlib: the pixel store's grid tiles; pngcheck checks the PNG tiles of the pixel store fixtures
  zlib1g-dev pngcheck
  # libpng: the PNG tiles of the pixel store are written with a chosen row filter and zlib level
  libpng-dev
  # GEOS: the topology engine (relate patterns, polygon repair)
  libgeos-dev
  # XML reading and writing (the tree API); xmllint checks the XML files we write
  libxml2-dev libxml2-utils
  # Regular expressions of field checks, matched on UTF-16 text as it is held
  libpcre2-dev
  # unixODBC: the ADO and dbExpress connection stand-ins; FreeTDS serves SQL Server, and the SQLite
  # ODBC driver lets the tests reach a database file through ODBC
  unixodbc-dev odbcinst tdsodbc libsqliteodbc
  # The ADO engine's tests: a PostgreSQL 15 server the tests start themselves (initdb, postgres,
  # psql; pg_config names the folder of the server programs) reached through psqlODBC
  postgresql-15 postgresql-client-15 libpq-dev odbc-postgresql
  # PROJ's, GeographicLib's and GDAL's command-line tools, for the scripts in tools/ and the fixture
  # commands (tests/fixtures/*/COMMANDS.txt) that record reference data
  proj-bin geographiclib-tools gdal-bin
  # JSON on the command line: tests read back the project document files the program writes
  jq
  # The WMS tests: MapServer's CGI program behind lighttpd (with its TLS module) on 127.0.0.1, a
  # self-signed certificate made by openssl, and curl as an independent client
  cgi-mapserver lighttpd lighttpd-mod-openssl openssl curl
  # OWSLib reads the real services' capabilities documents the WMS reader is compared with
  python3-owslib
  # Screenshots of the windows: a virtual X server (xvfb-run), a window manager on it (openbox) that
  # gives the program's windows their frames and focus, ImageMagick's "import", and xdotool to click
  # in them, and xprop to see the window manager ready (scripts/screenshots.sh)
  xvfb xauth imagemagick xdotool openbox x11-utils
  # The readers' fuzzers (scripts/fuzz.sh, not CI): clang with libFuzzer and the sanitizer runtimes;
  # 16, the first to take C++20's parenthesised initialisation of aggregates, which the code uses
  clang-16 libclang-rt-16-dev
  # A FAT drive the file-switch tests mount themselves through FUSE (a folder that ignores letter
  # case and has no hard links): the image made by mkfs.vfat, mounted by fusefat, let go by fusermount
  dosfstools fusefat fuse
  # A start whose runtime folder cannot be written: unshare gives the program a mount namespace of
  # its own, where mount makes that folder read-only
  util-linux mount
  # Remaking the CGM symbol fixtures (tests/fixtures/cgm/COMMANDS.txt): graph and pic2plot
  plotutils
)

# One question to the package database for all of them, so that a run with everything in place
# costs next to nothing.
# The comparison runs inside the shell: a process per package costs seconds on a busy machine.
declare -A installed=()
while IFS= read -r name; do
  [ -n "$name" ] && installed["$name"]=1
done < <(dpkg-query -W -f='${Package}\t${Status}\n' "${packages[@]}" 2>/dev/null |
         awk -F'\t' '$2 ~ /install ok installed/ { print $1 }' || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --install-recommends "${missing[@]}"
fi
