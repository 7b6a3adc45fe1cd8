#!/usr/bin/env bash
# A private CUPS server whose text filter is the built impagina-texttopdf, for the filter tests.
#   filter-cupsd.sh start DIR FILTER CONVS FONTS_CONF   starts it, adds the queues
#   filter-cupsd.sh stop DIR                            stops it by its PID, removes its files
# DIR is a link to a fresh folder under /tmp (the filters run as user lp). Its ServerBin is a
# folder of links to the system's /usr/lib/cups, with the filter copied in, owned by root and not
# writable by others, as cupsd requires; the .convs file goes into its ServerRoot. The queues
# print on files in DIR/out through a PPD whose final format is PDF with no filter after ours,
# so the file holds the filter's own PDF. Filters see the tests' fonts (FONTS_CONF) and A4 as
# the system's paper. cupsd must run as root; without root no server starts and the tests skip.
set -euo pipefail

action=${1:?start or stop}
dir=${2:?folder for the server}

. "$(dirname "${BASH_SOURCE[0]}")/../host/cupsd-functions.sh"

write_ppd() {  # a PDF printer with A4 and Letter; the final format is the filter's PDF
    cat >"$1" <<'PPD'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "IMPFILT.PPD"
*Manufacturer: "Impaginatore Tests"
*Product: "(PDF file)"
*ModelName: "Impaginatore Filter Test PDF"
*ShortNickName: "Impaginatore Filter Test PDF"
*NickName: "Impaginatore Filter Test PDF"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter2: "application/pdf application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageSize Letter/US Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageRegion Letter/US Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*ImageableArea Letter/US Letter: "0 0 612 792"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/US Letter: "612 792"
PPD
}

start() {
    local filter=${3:?the filter program} convs=${4:?the .convs file} fonts=${5:?fonts.conf}
    make_server_folder impaginatore-filter-cupsd
    mkdir -p "$dir/bin/filter"
    if [[ $(id -u) -ne 0 ]]; then
        echo "filter-cupsd: not root, no CUPS server started; the filter's CUPS tests will skip"
        return 0
    fi
    for entry in /usr/lib/cups/*; do
        [[ "$(basename "$entry")" == filter ]] || ln -s "$entry" "$dir/bin/"
    done
    for entry in /usr/lib/cups/filter/*; do
        ln -s "$entry" "$dir/bin/filter/"
    done
    rm -f "$dir/bin/filter/impagina-texttopdf"
    install -o root -g root -m 0755 "$filter" "$dir/bin/filter/impagina-texttopdf"
    install -o root -g root -m 0644 "$convs" "$dir/etc/"
    write_ppd "$dir/impaginatore-filter-test.ppd"
    open_to_lp
    chmod 0755 "$dir/bin" "$dir/bin/filter"

    write_cups_files_conf "$dir/bin" "SetEnv FONTCONFIG_FILE $fonts" "SetEnv PAPERSIZE a4"
    write_cupsd_conf debug "MaxLogSize 0"
    launch_cupsd filter-cupsd || return 1
    # A queue per test, so that tests running side by side do not share an output file.
    for queue in Filter_Text Filter_Reflow Filter_Unicode Filter_Long Filter_Binary; do
        lpadmin -p "$queue" -E -v "file://$dir/out/$queue.pdf" -P "$dir/impaginatore-filter-test.ppd" \
            -o printer-error-policy=abort-job
    done
    lpadmin -p Filter_Unicode -o PageSize=Letter  # the others keep the PPD's A4
    lpstat -p
}

case "$action" in
    start) start "$@" ;;
    stop) stop_cupsd ;;
    *) echo "usage: $0 start|stop DIR [FILTER CONVS FONTS_CONF]" >&2; exit 2 ;;
esac
