#!/usr/bin/env bash
# Builds the benchmarks in build-bench/ and prints their table: Dimvaro's
# start-up and peak memory under Xvfb against an empty Qt window of the same
# size and against one control of each kind it uses, then the in-process cost
# of Calcola, of a keystroke and of building the window, and the time to read
# an image file's header and to open it in the window, for an A0 poster, a
# 1-megapixel picture and HEIC and AVIF photos, then writing a resolution into
# an A0 poster and into 1 000 photos in one run, each against copying the
# files and flushing them, a copy for a print lab of a 24-megapixel photo
# against jpegtran's cut and a sync, listing 10 000 small images and 10 000
# HEIC and AVIF photos (also through dimvaro --info) against exiftool, the
# list window over a folder of small images, what memory it gives back once
# closed, and the dialog "Prepara per la stampa": opened to its preview for a
# 24-megapixel photo, and a preview's peak memory for an A0 poster.
# BENCH_RUNS sets the start-up runs of each program
# (default 100), BENCH_COPY_RUNS the runs over 100 photos copied as the list
# copies them (default 3; 0 leaves them out); BENCH_BASELINE names another build of dimvaro to run side by
# side with this one (an earlier version, to see what a change costs).
# Not part of the tests: timings depend on the machine and its load.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${BENCH_RUNS:-100}

tools/setup.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DDIMVARO_BENCHMARKS=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench --parallel 2 >/dev/null

# Qt wants a private runtime directory; a scratch one keeps its warning out.
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT

version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || echo unknown; }
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
echo "Machine: $(nproc) cores, ${cpu:-unknown CPU}, Qt $(version libqt6core6), Xvfb $(version xvfb) at 1280x1024x24; load average $(cut -d' ' -f1-3 /proc/loadavg) before the runs."
echo

# The baseline runs under a name of its own, so that the table tells the two apart.
baseline=()
if [ -n "${BENCH_BASELINE:-}" ]; then
    ln -s "$(realpath "$BENCH_BASELINE")" "$XDG_RUNTIME_DIR/dimvaro-baseline"
    baseline=("$XDG_RUNTIME_DIR/dimvaro-baseline")
fi

echo "Start-up to the first painted frame (the program quits right after it), $runs runs each:"
echo
timeout 1800 xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    build-bench/bench/dimvaro_startup "$runs" 5 \
    build-bench/bench/dimvaro_empty_window build-bench/bench/dimvaro_controls_floor \
    "${baseline[@]}" build-bench/app/dimvaro
echo

echo "In process, offscreen platform, median of 9 measurements:"
echo
csv="$XDG_RUNTIME_DIR/window.csv"
build-bench/bench/bench_window -median 9 -o "$csv,csv" >/dev/null
echo "| action | time |"
echo "| --- | ---: |"
# Lines: "function","row","WalltimeMilliseconds",msecs per iteration,total,iterations
sed -E 's/^"([^"]*)","([^"]*)","[^"]*",([^,]*),.*/\1|\2|\3/' "$csv" | awk -F'|' '{
    what = ($1 == "calcola") ? "entries set and Calcola, " $2 : ($1 == "keystroke") ? "keystroke, " $2 : $2
    printf "| %s | %.1f µs |\n", what, $3 * 1000
}'
echo

echo "Opening an image, in process, offscreen platform, median of 9 measurements:"
echo
csv="$XDG_RUNTIME_DIR/imageheader.csv"
QT_QPA_PLATFORM=offscreen build-bench/bench/bench_imageheader -median 9 -o "$csv,csv" >/dev/null
echo "| file | header read | opened in the window, boxes filled |"
echo "| --- | ---: | ---: |"
# Lines: "function","row","WalltimeMilliseconds",msecs per iteration,total,iterations
sed -E 's/^"([^"]*)","([^"]*)","[^"]*",([^,]*),.*/\1|\2|\3/' "$csv" | awk -F'|' '
    $1 == "readImageHeader" { order[++n] = $2; read[$2] = $3 }
    $1 == "openInWindow" { opened[$2] = $3 }
    END { for (i = 1; i <= n; ++i) printf "| %s | %.1f µs | %.1f µs |\n", order[i], read[order[i]] * 1000, opened[order[i]] * 1000 }'
echo

echo "Writing a resolution into an A0 poster (each write a child process of its own), and listing 10 000 small images and 10 000 photos:"
echo
build-bench/bench/bench_resolutionwriter "${BENCH_WRITE_RUNS:-5}"
echo

echo "Writing a resolution into 1 000 photos of 0.6 MB and 1 000 of 0.1 MB in one process, through the batch writer:"
echo
build-bench/bench/bench_batchwriter "${BENCH_WRITE_RUNS:-5}"
echo

echo "A copy for a print lab of a 24-megapixel photo, cut without decoding, against jpegtran and a sync; 100 photos copied as the list copies them, against a loop of jpegtran:"
echo
build-bench/bench/bench_labcopy "${BENCH_WRITE_RUNS:-5}" "${BENCH_COPY_RUNS:-3}"
echo

echo "The list of images over a folder of 10 000 small pictures, offscreen platform:"
echo
build-bench/bench/bench_list "${BENCH_LIST_RUNS:-3}"
echo

echo "The memory the list gives back: 10 000 small pictures listed and the list closed, ten times, offscreen platform:"
echo
build-bench/bench/bench_listmemory "${BENCH_LIST_CYCLES:-10}"
echo
echo "The dialog Prepara per la stampa, offscreen platform:"
echo
build-bench/bench/bench_printcopy "${BENCH_PREVIEW_RUNS:-10}"
