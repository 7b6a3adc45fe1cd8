#!/usr/bin/env bash
# scripts/install-cups-filter on folders of its own: the filter installed under a prefix by
# cmake --install (component cups-filter) is copied into a ServerBin's filter folder, owned by
# root with mode 0755, the .convs file beside mime.types with mode 0644; the copy runs as CUPS
# runs it; --uninstall removes both; a prefix without the filter is refused in one line.
#   install-cups-filter-test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=${1:?build folder}
source=${2:?source folder}
if [[ $(id -u) -ne 0 ]]; then
    echo "install-cups-filter-test: not root; the script installs files owned by root"
    exit 0
fi
work=$(mktemp -d /tmp/impaginatore-install-filter.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "install-cups-filter-test: $*" >&2
    exit 1
}

cmake --install "$build" --component cups-filter --prefix "$work/prefix" >"$work/install.log"
mkdir -p "$work/serverbin/filter"
export IMPAGINATORE_CUPS_SERVERBIN="$work/serverbin" IMPAGINATORE_CUPS_MIME="$work/mime"
export IMPAGINATORE_CUPS_RESTART=no
bash "$source/scripts/install-cups-filter" --prefix "$work/prefix" >"$work/said"

filter="$work/serverbin/filter/impagina-texttopdf"
[[ "$(stat -c '%U %a' "$filter")" == "root 755" ]] ||
    fail "the filter is $(stat -c '%U %a' "$filter"), not root 755"
[[ "$(stat -c '%U %a' "$work/mime/impaginatore.convs")" == "root 644" ]] ||
    fail "the .convs file is $(stat -c '%U %a' "$work/mime/impaginatore.convs" 2>&1)"
grep -q '^text/plain application/pdf [0-9]* impagina-texttopdf$' "$work/mime/impaginatore.convs" ||
    fail "the .convs file does not name the filter"

printf 'installed filter\n' >"$work/job.txt"
"$filter" 1 user title 1 "" "$work/job.txt" >"$work/out.pdf" 2>"$work/log" ||
    fail "the installed filter failed: $(cat "$work/log")"
[[ "$(pdftotext "$work/out.pdf" - | head -1)" == "installed filter" ]] ||
    fail "the installed filter did not print its input"

bash "$source/scripts/install-cups-filter" --uninstall >"$work/said"
[[ ! -e "$filter" && ! -e "$work/mime/impaginatore.convs" ]] || fail "--uninstall left files"

if said=$(bash "$source/scripts/install-cups-filter" --prefix "$work/nowhere" 2>&1); then
    fail "a prefix without the filter was accepted"
fi
[[ "$said" == "install-cups-filter: no impagina-texttopdf under $work/nowhere"* && $(wc -l <<<"$said") -eq 1 ]] ||
    fail "a prefix without the filter said: $said"
echo "install-cups-filter-test: installed, run and removed"
