#!/usr/bin/env bash
# Uses the library as an outside project would. The program of the README's "Use the library"
# section, taken from README.md, is built six ways: with add_subdirectory() on the sources, with
# find_package(Impaginatore COMPONENTS engine host) on an installed prefix, and with pkg-config
# on it, each on static and on shared libraries. Every build runs the program with no display
# (it must choose Qt's offscreen platform itself), checks the PDF it prints, and checks that a
# missing picture is one line on standard error. The given build (static or shared) is
# installed into one prefix; the other kind of libraries, built from the sources as a
# subproject, is installed into the other. Both prefixes are checked for their layout (headers,
# pkg-config files, sample text, no internal target exported), the package's components (a
# missing one, or one whose dependencies are missing, is not found without stopping the
# configuration) and the installed tool with its printing module; the shared one also for its
# libraries' versions and exported symbols.
#   install-and-use.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "${1:?build folder}" && pwd)
source=$(cd "${2:?source folder}" && pwd)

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
trap '[[ -n "${KEEP_WORK:-}" ]] || rm -rf "$work"' EXIT

fail() {
    echo "install-and-use: $*" >&2
    exit 1
}

# Runs a command with no display and no CUPS server configured (no CUPS_SERVER, no client.conf
# in an empty CUPS_SERVERROOT); nor a Qt platform chosen.
mkdir -p "$work/no-cups" "$work/xdg"
chmod 700 "$work/xdg"
headless=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u CUPS_SERVER
          CUPS_SERVERROOT="$work/no-cups" XDG_RUNTIME_DIR="$work/xdg")

# Each build's log is kept, and shown when the build fails.
logged() {
    local log=$1
    shift
    if ! "$@" >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        fail "failed: $* (log above)"
    fi
}

# The README's program, exactly as the README shows it.
mkdir -p "$work/consumer"
awk '/^## Use the library/ { section = 1; next }
     /^## / { section = 0 }
     section && /^```cpp$/ { code = 1; next }
     code && /^```$/ { exit }
     code { print }' "$source/README.md" >"$work/consumer/main.cpp"
[[ -s "$work/consumer/main.cpp" ]] || fail "no C++ program in the README's \"Use the library\" section"
if grep -n '#include "' "$work/consumer/main.cpp"; then
    fail "the README's program includes the library's headers by quotes, not as <impaginatore/...>"
fi
# One project for both ways in CMake: the same target names from the sources and installed.
cat >"$work/consumer/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(UsesImpaginatore LANGUAGES CXX)
if(IMPAGINATORE_SOURCE)
    add_subdirectory(${IMPAGINATORE_SOURCE} impaginatore)
else()
    find_package(Impaginatore 0.1 REQUIRED COMPONENTS engine host)
endif()
add_executable(hello main.cpp)
target_link_libraries(hello PRIVATE Impaginatore::engine Impaginatore::host)
CMAKE

picture=$source/tests/host/data/eight-colours.png

# Runs a build of the program: the usage line without an argument, one line for a picture that
# is not there, and the PDF it prints with the picture.
check_program() {
    local name=$1 program=$2
    local run=$work/run-$name
    mkdir -p "$run"
    local status=0
    (cd "$run" && "${headless[@]}" "$program") 2>"$run/usage.err" || status=$?
    [[ $status -eq 2 && "$(cat "$run/usage.err")" == "usage: hello PICTURE" ]] ||
        fail "$name: without an argument: status $status, said: $(cat "$run/usage.err")"
    status=0
    (cd "$run" && "${headless[@]}" "$program" "$run/missing.png") 2>"$run/missing.err" || status=$?
    if [[ $status -ne 1 || $(wc -l <"$run/missing.err") -ne 1 ]] ||
        ! grep -q '^hello: .*missing\.png.* (error 53)$' "$run/missing.err"; then
        fail "$name: a missing picture: status $status, said: $(cat "$run/missing.err")"
    fi
    rm -f "$run/hello.pdf"
    (cd "$run" && "${headless[@]}" "$program" "$picture") || fail "$name: printing failed"
    local text images
    text=$(pdftotext "$run/hello.pdf" - | tr '\n' ' ')
    [[ "$text" == *"Hello from Impaginatore, below the picture and between margins."* ]] ||
        fail "$name: the PDF lacks the text: $text"
    images=$(pdfimages -list "$run/hello.pdf" | awk 'NR > 2 && $3 == "image"' | wc -l)
    [[ "$images" -eq 1 ]] || fail "$name: the PDF holds $images pictures, not 1"
}

# The libraries a program loads: when shared, the engine's and the host's, each from under the
# given folder; none of them when static.
check_linkage() {
    local name=$1 program=$2 kind=$3 folder=${4:-}
    local loaded
    loaded=$(ldd "$program" | awk '/libimpaginatore/ { print $1 " " $3 }')
    if [[ $kind == static ]]; then
        [[ -z "$loaded" ]] || fail "$name: a static build loads $loaded"
        return
    fi
    local library
    for library in engine surface host_printing host_desktop; do
        grep -q "^libimpaginatore_$library\.so\.0\.1 $folder/.*libimpaginatore_$library\.so\.0\.1$" \
            <<<"$loaded" || fail "$name: libimpaginatore_$library.so.0.1 not loaded from $folder: $loaded"
    done
}

# A prefix's layout and package. kind: static or shared.
check_prefix() {
    local kind=$1 prefix=$2
    local libdir
    libdir=$(dirname "$(find "$prefix" -name ImpaginatoreConfig.cmake -printf '%h')")
    libdir=$(dirname "$libdir")
    [[ -f "$prefix/include/impaginatore/engine/Impaginatore.h" &&
       -f "$prefix/include/impaginatore/host/desktop/QtHost.h" ]] ||
        fail "$kind: the headers are not under include/impaginatore"
    # Only the public headers; each includes the others as <impaginatore/...>.
    [[ ! -e "$prefix/include/impaginatore/engine/LineBreaker.h" &&
       ! -e "$prefix/include/impaginatore/host/desktop/CupsQueue.h" ]] ||
        fail "$kind: a private header is installed"
    if grep -rn '#include "' "$prefix/include/impaginatore"; then
        fail "$kind: installed headers include by quotes"
    fi
    [[ -f "$libdir/pkgconfig/impaginatore-engine.pc" && -f "$libdir/pkgconfig/impaginatore-host.pc" ]] ||
        fail "$kind: pkg-config files missing"
    [[ -f "$prefix/share/impaginatore/TestoEsempio.txt" && ! -e "$prefix/bin/TestoEsempio.txt" ]] ||
        fail "$kind: the sample text is not (only) under share/impaginatore"
    if grep -rln 'options' "$libdir/cmake/Impaginatore/"; then
        fail "$kind: the package exports the internal options target"
    fi
    # The package's components, configured without building: each row is the request and what
    # it must give (found, engine found, host found, the engine's and the host's targets made).
    mkdir -p "$work/probe"
    cat >"$work/probe/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(ProbesImpaginatore LANGUAGES CXX)
find_package(Impaginatore ${PROBE_REQUEST})
set(targets "")
foreach(target IN ITEMS engine host)
    if(TARGET Impaginatore::${target})
        list(APPEND targets ${target})
    endif()
endforeach()
message(STATUS "probe: found=${Impaginatore_FOUND} engine=${Impaginatore_engine_FOUND} host=${Impaginatore_host_FOUND} targets=${targets}")
CMAKE
    local empty_pc=$work/empty-pkgconfig
    mkdir -p "$empty_pc"
    local rows=(
        # request | environment | expected | why
        "COMPONENTS engine host||found=1 engine=TRUE host=TRUE targets=engine;host|both installed components"
        "||found=1 engine=TRUE host=TRUE targets=engine;host|no components asks for every installed one"
        "COMPONENTS engine||found=1 engine=TRUE host= targets=engine|the engine alone loads no host targets"
        "COMPONENTS engine nosuch||found=0 engine=TRUE host= targets=engine|an unknown component is not found"
        "COMPONENTS engine OPTIONAL_COMPONENTS nosuch||found=1 engine=TRUE host= targets=engine|an optional unknown component does not matter"
    )
    if [[ $kind == static ]]; then
        # Static host libraries need libdeflate and HarfBuzz's subsetter, found by pkg-config.
        rows+=(
            "COMPONENTS host|PKG_CONFIG_LIBDIR=$empty_pc|found=0 engine= host=FALSE targets=|a static host without libdeflate is not found"
            "COMPONENTS engine OPTIONAL_COMPONENTS host|PKG_CONFIG_LIBDIR=$empty_pc|found=1 engine=TRUE host=FALSE targets=engine|an optional host without its dependencies leaves the engine"
        )
    else
        rows+=(
            "COMPONENTS host|PKG_CONFIG_LIBDIR=$empty_pc|found=1 engine= host=TRUE targets=engine;host|shared host libraries need no pkg-config"
        )
    fi
    local row request environment expected why said
    for row in "${rows[@]}"; do
        IFS='|' read -r request environment expected why <<<"$row"
        rm -rf "$work/probe/build"
        # The ${environment:+...} form leaves no empty argument to env.
        if ! said=$(env ${environment:+"$environment"} cmake -S "$work/probe" -B "$work/probe/build" \
            -G Ninja -DCMAKE_PREFIX_PATH="$prefix" "-DPROBE_REQUEST=${request// /;}" 2>&1); then
            echo "$said" >&2
            fail "$kind: configuring find_package(Impaginatore $request) failed ($why)"
        fi
        said=$(sed -n 's/^-- probe: //p' <<<"$said")
        [[ "$said" == "$expected" ]] ||
            fail "$kind: find_package(Impaginatore $request) gave '$said', not '$expected' ($why)"
    done
    # The reason for a missing component is given.
    said=$(cmake -S "$work/probe" -B "$work/probe/build" "-DPROBE_REQUEST=REQUIRED;COMPONENTS;nosuch" 2>&1) &&
        fail "$kind: a required unknown component did not fail the configuration"
    grep -q "component nosuch is not part of this installation" <<<"$said" ||
        fail "$kind: no reason for a missing component: $said"

    # The installed tool, its manual page and its printing module.
    [[ -f "$prefix/share/man/man1/impagina.1" ]] || fail "$kind: no manual page"
    grep -q '^impagina ' <<<"$("$prefix/bin/impagina" --version)" || fail "$kind: impagina --version"
    printf 'installed tool\n' | "${headless[@]}" "$prefix/bin/impagina" -o "$work/tool-$kind.pdf"
    [[ "$(pdftotext "$work/tool-$kind.pdf" - | head -1)" == "installed tool" ]] ||
        fail "$kind: the installed tool did not print its input"
    # The printer collection is in the tool's printing module, found from the installed tool.
    local printers
    printers=$("${headless[@]}" "$prefix/bin/impagina" --list-printers)
    [[ "$printers" == "Impaginatore PDF (default)" ]] ||
        fail "$kind: --list-printers of the installed tool said: $printers"

    # The program with find_package().
    logged "$work/$kind-find-package.log" cmake -S "$work/consumer" -B "$work/$kind-find-package" \
        -G Ninja -DCMAKE_PREFIX_PATH="$prefix"
    logged "$work/$kind-find-package-build.log" cmake --build "$work/$kind-find-package"
    check_program "$kind find_package" "$work/$kind-find-package/hello"
    check_linkage "$kind find_package" "$work/$kind-find-package/hello" "$kind" "$libdir"

    # The program with pkg-config alone.
    local flags=(--cflags --libs)
    local link=()
    if [[ $kind == static ]]; then
        flags=(--static --cflags --libs)
    else
        link=("-Wl,-rpath,$libdir")
    fi
    local pc
    pc=$(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config "${flags[@]}" impaginatore-host) ||
        fail "$kind: pkg-config impaginatore-host"
    # shellcheck disable=SC2086
    logged "$work/$kind-pkg-config.log" c++ -std=c++20 -fPIC "$work/consumer/main.cpp" \
        -o "$work/$kind-pkg-config-hello" $pc "${link[@]}"
    check_program "$kind pkg-config" "$work/$kind-pkg-config-hello"
    check_linkage "$kind pkg-config" "$work/$kind-pkg-config-hello" "$kind" "$libdir"
}

# The shared libraries of a prefix: their names and versions, the engine's and the host's
# interfaces exported, and the tool with its module on them.
check_shared_libraries() {
    local prefix=$1
    local shared_lib tool module copies desktop
    # The shared libraries' names, versions, and the engine's and host's interfaces exported.
    shared_lib=$(dirname "$(find "$prefix" -name libimpaginatore_engine.so.0.1.0)")
    [[ -d "$shared_lib" ]] || fail "shared: no libimpaginatore_engine.so.0.1.0"
    local library file soname
    for library in surface engine pdf host_printing host_desktop; do
        file=$shared_lib/libimpaginatore_$library.so
        [[ -L "$file" && "$(readlink "$file")" == "libimpaginatore_$library.so.0.1" &&
           -L "$file.0.1" && "$(readlink "$file.0.1")" == "libimpaginatore_$library.so.0.1.0" ]] ||
            fail "shared: libimpaginatore_$library.so is not linked to its soname and version"
        soname=$(readelf -d "$file.0.1.0" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
        [[ "$soname" == "libimpaginatore_$library.so.0.1" ]] ||
            fail "shared: libimpaginatore_$library's soname is $soname"
    done
    # Symbols are read whole before grep -q, which would leave nm writing into a closed pipe.
    exported() { nm -DC --defined-only "$shared_lib/libimpaginatore_$1.so.0.1.0"; }
    grep -q ' T impaginatore::Impaginatore::DocumentStart()$' <<<"$(exported engine)" ||
        fail "shared: the engine does not export Impaginatore::DocumentStart"
    grep -q ' T impaginatore::host::QtHost::QtHost(' <<<"$(exported host_desktop)" ||
        fail "shared: the host does not export QtHost's constructor"
    grep -q ' T impaginatore::host::LoadPicture(QString const&)$' <<<"$(exported host_printing)" ||
        fail "shared: the host does not export LoadPicture"
    # The tool and its module use the host in the shared libraries: neither holds a copy of either
    # half, and the module loads the same libraries as the tool.
    tool=$prefix/bin/impagina
    module=$(find "$prefix" -name impagina-printers.so)
    [[ -f "$module" ]] || fail "shared: no installed printing module"
    copies=$(nm -C --defined-only "$tool" "$module" |
             grep -E ' T impaginatore::host::(LoadPicture\(|QtHost::QtHost\()' || true)
    [[ -z "$copies" ]] || fail "shared: the tool or its module holds its own copy of the host: $copies"
    # The tool itself starts without the desktop half, Qt Widgets and Print Support, as when static.
    if grep -E 'libimpaginatore_host_desktop|libQt6(Widgets|PrintSupport)' <<<"$(ldd "$tool")"; then
        fail "shared: the tool loads the desktop half of the host or its Qt modules at start"
    fi
    desktop=$(ldd "$module" | awk '$1 == "libimpaginatore_host_desktop.so.0.1" { print $3 }')
    [[ -n "$desktop" && "$(realpath "$desktop")" == "$shared_lib/libimpaginatore_host_desktop.so.0.1.0" ]] ||
        fail "shared: the printing module does not load the installed desktop half ($desktop)"
}

# The given build is installed, and built again from the sources as a subproject (the program
# alone); the other kind of libraries is built from the sources as a subproject, everything (the
# tool and the window too), and installed.
given=static
if grep -Eqi '^BUILD_SHARED_LIBS:BOOL=(ON|TRUE|YES|Y|1)$' "$build/CMakeCache.txt"; then
    given=shared
fi
if [[ $given == static ]]; then other=shared; else other=static; fi
shared_option() { if [[ $1 == shared ]]; then echo ON; else echo OFF; fi; }

cmake --install "$build" --prefix "$work/$given" >"$work/install-$given.log"
logged "$work/$given-subdirectory.log" cmake -S "$work/consumer" -B "$work/$given-subdirectory" \
    -G Ninja -DIMPAGINATORE_SOURCE="$source" -DBUILD_SHARED_LIBS="$(shared_option "$given")"
logged "$work/$given-subdirectory-build.log" cmake --build "$work/$given-subdirectory" --target hello
check_program "$given add_subdirectory" "$work/$given-subdirectory/hello"
check_linkage "$given add_subdirectory" "$work/$given-subdirectory/hello" "$given" \
    "$work/$given-subdirectory/impaginatore"

logged "$work/$other-subdirectory.log" cmake -S "$work/consumer" -B "$work/$other-subdirectory" \
    -G Ninja -DIMPAGINATORE_SOURCE="$source" -DBUILD_SHARED_LIBS="$(shared_option "$other")"
logged "$work/$other-subdirectory-build.log" cmake --build "$work/$other-subdirectory"
check_program "$other add_subdirectory" "$work/$other-subdirectory/hello"
check_linkage "$other add_subdirectory" "$work/$other-subdirectory/hello" "$other" \
    "$work/$other-subdirectory/impaginatore"
cmake --install "$work/$other-subdirectory" --prefix "$work/$other" >"$work/install-$other.log"

check_shared_libraries "$work/shared"
check_prefix static "$work/static"
check_prefix shared "$work/shared"

echo "install-and-use: from the sources, with find_package and with pkg-config, static and shared, the program prints"
