#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses it as an outside project would: the
# program of the README's "Use the library" section, taken from README.md, is built with
# find_package(Impaginatore) and prints a picture and a text to PDF; an engine program is built
# with pkg-config alone; the installed tool, its printing module and its manual page work.
#   install-and-use.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=${1:?build folder}
source=${2:?source folder}

# The tests' fonts under other rendering settings when the suite runs under them, as the test
# mains take them (tests/fonts/TestFonts.h).
if [[ -n "${IMPAGINATORE_TEST_FONT_RENDERING:-}" ]]; then
    FONTCONFIG_FILE="$(dirname "${FONTCONFIG_FILE:?the fontconfig file of the tests}")/rendering/$IMPAGINATORE_TEST_FONT_RENDERING.conf"
    if [[ ! -f "$FONTCONFIG_FILE" ]]; then
        echo "install-and-use: IMPAGINATORE_TEST_FONT_RENDERING: there is no $FONTCONFIG_FILE" >&2
        exit 1
    fi
    export FONTCONFIG_FILE
fi
work=$(mktemp -d /tmp/impaginatore-package.XXXXXX)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >"$work/install.log"

# The README's program, exactly as the README shows it.
mkdir -p "$work/outside"
awk '/^## Use the library/ { section = 1; next }
     /^## / { section = 0 }
     section && /^```cpp$/ { code = 1; next }
     code && /^```$/ { exit }
     code { print }' "$source/README.md" >"$work/outside/main.cpp"
if [[ ! -s "$work/outside/main.cpp" ]]; then
    echo "install-and-use: no C++ program in the README's \"Use the library\" section" >&2
    exit 1
fi
cat >"$work/outside/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(UsesImpaginatore LANGUAGES CXX)
find_package(Impaginatore 0.1 REQUIRED)
add_executable(hello main.cpp)
target_link_libraries(hello PRIVATE Impaginatore::engine Impaginatore::host)
CMAKE
cmake -S "$work/outside" -B "$work/outside/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$prefix" >"$work/configure.log"
cmake --build "$work/outside/build" >"$work/build.log"

mkdir -p "$work/run"
(cd "$work/run" && QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work \
    CUPS_SERVER="$work/no-cups.sock" "$work/outside/build/hello" \
    "$source/tests/host/data/eight-colours.png")
text=$(pdftotext "$work/run/hello.pdf" - | tr '\n' ' ')
if [[ "$text" != *"Hello from Impaginatore, below the picture"* ]]; then
    echo "install-and-use: the PDF lacks the text: $text" >&2
    exit 1
fi
images=$(pdfimages -list "$work/run/hello.pdf" | awk 'NR > 2 && $3 == "image"' | wc -l)
if [[ "$images" -ne 1 ]]; then
    echo "install-and-use: the PDF holds $images pictures, not 1" >&2
    exit 1
fi

# The engine alone, through pkg-config.
cat >"$work/engine.cpp" <<'CPP'
#include "engine/Impaginatore.h"
int main() {
    bool (impaginatore::Impaginatore::*start)() = &impaginatore::Impaginatore::DocumentStart;
    return start != nullptr ? 0 : 1;
}
CPP
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig:$prefix/lib/x86_64-linux-gnu/pkgconfig
# shellcheck disable=SC2046
g++ -std=c++20 "$work/engine.cpp" -o "$work/engine" $(pkg-config --cflags --libs impaginatore-engine)
"$work/engine"

# The tool and its manual page.
[[ -f "$prefix/share/man/man1/impagina.1" ]] || { echo "install-and-use: no manual page" >&2; exit 1; }
"$prefix/bin/impagina" --version | grep -q '^impagina '
# No CUPS server configured: no CUPS_SERVER, and no client.conf in an empty CUPS_SERVERROOT.
mkdir -p "$work/no-cups"
no_cups=(env -u CUPS_SERVER CUPS_SERVERROOT="$work/no-cups")
printf 'installed tool\n' | "${no_cups[@]}" "$prefix/bin/impagina" -o "$work/tool.pdf"
[[ "$(pdftotext "$work/tool.pdf" - | head -1)" == "installed tool" ]]
# The printer collection is in the tool's printing module, found from the installed tool.
printers=$("${no_cups[@]}" "$prefix/bin/impagina" --list-printers)
if [[ "$printers" != "Impaginatore PDF (default)" ]]; then
    echo "install-and-use: --list-printers of the installed tool said: $printers" >&2
    exit 1
fi
echo "install-and-use: the installed package builds and prints"
