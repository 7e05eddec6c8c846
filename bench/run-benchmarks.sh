#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every benchmark of the catalogue and prints a table of the figures, each
# beside the reference measured in the same run and the target it is held to.
#
#   bench/run-benchmarks.sh BUILD_DIR
#
# BUILD_DIR is a release build with the benchmarks (scripts/knihy.sh bench makes
# one and calls this). Needs the sk_SK.UTF-8 locale, which the reference sort
# and the program's collation both use; hyperfine and GNU time add the
# whole-program figures when they are installed. The catalogues are generated
# into a temporary directory that is removed at the end; KNIHY_BENCH_KEEP=DIR
# keeps the raw results (JSON and logs) in DIR.
set -euo pipefail

if [ $# -ne 1 ]; then
    sed -n '2,12p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
    exit 2
fi
build="$(cd "$1" && pwd)"
bin="$build/bench"
for program in knihy-generate knihy-generate-loans knihy-bench-store knihy-bench-index knihy-bench-lending \
    knihy-load-peak; do
    if [ ! -x "$bin/$program" ]; then
        echo "run-benchmarks.sh: $bin/$program is missing; build with -DKNIHY_BUILD_BENCH=ON" >&2
        exit 1
    fi
done
if ! locale -a 2>/dev/null | grep -qi '^sk_SK\.utf-\?8$'; then
    echo "run-benchmarks.sh: the sk_SK.UTF-8 locale is missing (scripts/knihy.sh bench generates it)" >&2
    exit 1
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/knihy-bench.XXXXXX")"
cleanup() {
    if [ -n "${KNIHY_BENCH_KEEP:-}" ]; then
        mkdir -p "$KNIHY_BENCH_KEEP"
        cp "$work"/*.json "$work"/*.txt "$KNIHY_BENCH_KEEP"/ 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# The program sorts under the user's collation locale and the reference sort
# runs under the same one; the script's own tools read and print numbers in C.
sk=(env LC_ALL=sk_SK.UTF-8)
export LC_ALL=C
tab="$(printf '\t')"

step() { printf '\n== %s\n' "$*"; }

step "Generating 100,000 and 1,000,000 books"
"$bin/knihy-generate" --books 100000 --seed 1 --out "$work/k100k.dtb" --keys "$work/k100k.keys"
"$bin/knihy-generate" --books 1000000 --seed 1 --out "$work/k1m.dtb" --keys "$work/k1m.keys"
ls -l "$work/k100k.dtb" "$work/k1m.dtb"

step "Loans: 5,000 borrowers and 200,000 events for the 100,000 books"
"$bin/knihy-generate-loans" --catalogue "$work/k100k.dtb" --borrowers 5000 --events 200000 \
    --seed 1 --out "$work/v100k.dtb"
ls -l "$work/v100k.dtb"
"${sk[@]}" "$bin/knihy-bench-lending" --catalogue="$work/k100k.dtb" --loans="$work/v100k.dtb" \
    --lend-catalogue="$work/k1m.dtb" \
    --benchmark_out="$work/lending.json" --benchmark_out_format=json
# The window itself, where the build has the windows.
if [ -x "$bin/knihy-bench-loans-window" ]; then
    "${sk[@]}" QT_QPA_PLATFORM=offscreen "$bin/knihy-bench-loans-window" \
        --catalogue="$work/k100k.dtb" --loans="$work/v100k.dtb" \
        --benchmark_out="$work/loans-window.json" --benchmark_out_format=json
fi

# Header clicks and one-book changes in the real window, at 1,000,000 books.
if [ -x "$bin/knihy-bench-window-changes" ]; then
    step "The main window, 1,000,000 books (knihy-bench-window-changes)"
    "${sk[@]}" "$bin/knihy-bench-window-changes" --catalogue "$work/k1m.dtb" --rounds 3
fi

step "Store benchmarks (100,000 books)"
"$bin/knihy-bench-store" --catalogue="$work/k100k.dtb" \
    --benchmark_out="$work/store.json" --benchmark_out_format=json

step "Index benchmarks (100,000 books)"
"${sk[@]}" "$bin/knihy-bench-index" --catalogue="$work/k100k.dtb" --keys="$work/k100k.keys" \
    --benchmark_out="$work/index.json" --benchmark_out_format=json

time_v=()
if [ -x /usr/bin/time ]; then time_v=(/usr/bin/time -v); fi

have_hyperfine=0
if command -v hyperfine >/dev/null; then
    have_hyperfine=1
    step "Whole programs (hyperfine)"
    "${sk[@]}" hyperfine -N --warmup 3 --runs 30 --export-json "$work/cat.json" "cat $work/k100k.dtb"
    "${sk[@]}" hyperfine -N --warmup 1 --runs 10 --export-json "$work/sort.json" \
        "sort -t '$tab' -k1,1 -k2,2 $work/k100k.keys"
    "${sk[@]}" hyperfine -N --warmup 1 --runs 10 --export-json "$work/load.json" \
        "$bin/knihy-load-peak $work/k100k.dtb"
    if [ -x "$build/src/exchange/knihy-export" ]; then
        for format in csv html json; do
            "${sk[@]}" hyperfine -N --warmup 1 --runs 10 --export-json "$work/export-$format.json" \
                "$build/src/exchange/knihy-export --format $format --output /dev/null $work/k100k.dtb"
        done
    fi
fi

# knihy-import of the same 100,000 books, as knihy-export wrote them, into a
# catalogue made anew for every run; beside the export above. The larger file
# holds the same rows ten times: the same books added, 900,000 rows skipped
# as duplicates, so its peak memory shows whether memory grows with the file
# beyond the books added.
have_import=0
if [ -x "$build/src/exchange/knihy-import" ] && [ -x "$build/src/exchange/knihy-export" ]; then
    have_import=1
    step "knihy-import of 100,000 books"
    "${sk[@]}" "$build/src/exchange/knihy-export" --output "$work/k100k.csv" "$work/k100k.dtb"
    {
        cat "$work/k100k.csv"
        for _ in 1 2 3 4 5 6 7 8 9; do tail -n +2 "$work/k100k.csv"; done
    } >"$work/k100k-x10.csv"
    ls -l "$work/k100k.csv" "$work/k100k-x10.csv"
    if [ "$have_hyperfine" = 1 ]; then
        "${sk[@]}" hyperfine -N --warmup 1 --runs 10 --export-json "$work/import.json" \
            --prepare "rm -f $work/import.dtb" \
            "$build/src/exchange/knihy-import $work/k100k.csv $work/import.dtb"
    fi
    for file in k100k k100k-x10; do
        rm -f "$work/import.dtb"
        "${sk[@]}" "${time_v[@]}" "$build/src/exchange/knihy-import" "$work/$file.csv" "$work/import.dtb" \
            >"$work/import-$file.txt" 2>&1 || true
        grep -E "books to add|added|Maximum resident|Elapsed" "$work/import-$file.txt" || true
    done
fi

step "Peak memory of a load (knihy-load-peak)"
# The 1,000,000-book load runs on a 1 MiB stack, an eighth of the usual one:
# the sort's nesting must stay shallow whatever the order of the records.
"${sk[@]}" "${time_v[@]}" "$bin/knihy-load-peak" "$work/k100k.dtb" >"$work/peak-100k.txt" 2>&1 || true
(ulimit -s 1024 && "${sk[@]}" "${time_v[@]}" "$bin/knihy-load-peak" "$work/k1m.dtb") >"$work/peak-1m.txt" 2>&1 || true
cat "$work/peak-100k.txt" "$work/peak-1m.txt"

# The sort runs on one thread per core the process may use: the large
# catalogue's figures on one core and on two show how it scales. GNU sort
# runs on the same cores (it too sorts on several threads).
core_sets=("0")
if [ "$(nproc)" -ge 2 ]; then core_sets+=("0,1"); fi
for cores in "${core_sets[@]}"; do
    tag="${cores//,/}"
    step "1,000,000 and 100,000 books on cores $cores (taskset)"
    "${sk[@]}" taskset -c "$cores" "$bin/knihy-bench-index" --catalogue="$work/k1m.dtb" \
        --keys="$work/k1m.keys" --benchmark_filter='BM_Load|BM_Resort/1/|BM_AddOneBook|BM_DeleteOneBook|BM_RestoreOneBook|BM_CorrectOneBook|BM_SortReference' \
        --benchmark_out="$work/index-1m-$tag.json" --benchmark_out_format=json
    if [ "$have_hyperfine" = 1 ]; then
        for size in 1m 100k; do
            "${sk[@]}" hyperfine -N --warmup 1 --runs 5 --export-json "$work/sort-$size-$tag.json" \
                "taskset -c $cores sort -t '$tab' -k1,1 -k2,2 $work/k$size.keys"
            "${sk[@]}" hyperfine -N --warmup 1 --runs 5 --export-json "$work/load-$size-$tag.json" \
                "taskset -c $cores $bin/knihy-load-peak $work/k$size.dtb"
        done
    fi
done

# --- the table -----------------------------------------------------------

# bm FILE NAME_PREFIX KEY: a figure of the first benchmark whose name starts
# with NAME_PREFIX, from Google Benchmark's JSON (one key a line).
bm() {
    awk -v prefix="$2" -v key="$3" '
        /"name":/ { name = $0; sub(/.*"name": *"/, "", name); sub(/".*/, "", name) }
        index(name, prefix) == 1 && $0 ~ "\"" key "\":" {
            value = $0; sub(/.*: */, "", value); sub(/,$/, "", value); gsub(/"/, "", value)
            print value; exit
        }' "$1"
}
# hf FILE: the mean of a hyperfine run, in milliseconds.
hf() { awk '/"mean":/ { v = $2; sub(/,$/, "", v); printf "%.3f", v * 1000; exit }' "$1"; }
# peak FILE KEY: a value of knihy-load-peak's report (kB for the memory lines).
peak() { awk -v key="$2" '$1 == key":" { print $2; exit }' "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2fx", a / b; else print "-" }'; }
count() { awk -v v="$1" 'BEGIN { printf "%.0f", v }'; }
ms() { awk -v v="$1" 'BEGIN { printf "%.2f ms", v }'; }
ns() { awk -v v="$1" 'BEGIN { printf "%.1f ns", v * 1e9 }'; }
mib() { awk -v v="$1" 'BEGIN { printf "%.1f MiB", v / 1024 }'; }
verdict() { awk -v ok="$1" 'BEGIN { print (ok ? "met" : "MISSED") }'; }
row() { printf '%-44s %14s  %-30s %9s  %-16s %s\n' "$@"; }

store="$work/store.json"
index="$work/index.json"
read_ref="$(bm "$store" BM_ReadWholeFile128K real_time)"
scan="$(bm "$store" BM_Scan real_time)"
read_all="$(bm "$store" BM_ReadEveryRecord/ real_time)"
cold_all="$(bm "$store" BM_OpenScanReadEveryRecord real_time)"
load="$(bm "$index" BM_Load real_time)"
sort_ref="$(bm "$index" BM_SortReference real_time)"
per_byte="$(bm "$index" BM_Load index_bytes_per_book)"
add_one="$(bm "$index" BM_AddOneBook real_time)"
delete_one="$(bm "$index" BM_DeleteOneBook real_time)"
restore_one="$(bm "$index" BM_RestoreOneBook real_time)"
correct_one="$(bm "$index" BM_CorrectOneBook real_time)"
per_byte_add="$(bm "$index" BM_AddOneBook index_bytes_per_book)"

echo
echo "Figures of $(date -u '+%Y-%m-%d %H:%M UTC') on $(nproc) cores; 100,000 books, $(stat -c %s "$work/k100k.dtb") bytes"
row "Measure" "Figure" "Reference (same run)" "Ratio" "Target" "Verdict"
row "Scan of every offset" "$(ms "$scan")" "read 128 KiB $(ms "$read_ref")" "$(ratio "$scan" "$read_ref")" "-" ""
row "  per record" "$(ns "$(bm "$store" BM_Scan per_record)")" "" "" "" ""
row "ReadRecord of every record, file order" "$(ms "$read_all")" "read 128 KiB $(ms "$read_ref")" \
    "$(ratio "$read_all" "$read_ref")" "<= 3x" "$(verdict "$(awk -v a="$read_all" -v b="$read_ref" 'BEGIN{print a <= 3*b}')")"
row "  per record" "$(ns "$(bm "$store" BM_ReadEveryRecord/ per_record)")" "" "" "" ""
row "Open + scan + read every record, fresh" "$(ms "$cold_all")" "read 128 KiB $(ms "$read_ref")" \
    "$(ratio "$cold_all" "$read_ref")" "-" ""
if [ "$have_hyperfine" = 1 ]; then
    cat_ms="$(hf "$work/cat.json")"
    row "ReadRecord of every record, file order" "$(ms "$read_all")" "cat program $(ms "$cat_ms")" \
        "$(ratio "$read_all" "$cat_ms")" "<= 3x" "$(verdict "$(awk -v a="$read_all" -v b="$cat_ms" 'BEGIN{print a <= 3*b}')")"
fi
row "Start-up load (open, scan, sort by author)" "$(ms "$load")" "sort(1) $(ms "$sort_ref")" \
    "$(ratio "$load" "$sort_ref")" "<1 s, <= 2x" \
    "$(verdict "$(awk -v a="$load" -v b="$sort_ref" 'BEGIN{print a < 1000 && a <= 2*b}')")"
if [ "$have_hyperfine" = 1 ]; then
    load_prog="$(hf "$work/load.json")"
    sort_prog="$(hf "$work/sort.json")"
    row "  as whole programs" "$(ms "$load_prog")" "sort(1) $(ms "$sort_prog")" \
        "$(ratio "$load_prog" "$sort_prog")" "<1 s, <= 2x" \
        "$(verdict "$(awk -v a="$load_prog" -v b="$sort_prog" 'BEGIN{print a < 1000 && a <= 2*b}')")"
fi
if [ "$have_hyperfine" = 1 ] && [ -f "$work/export-csv.json" ]; then
    for format in csv html json; do
        export_ms="$(hf "$work/export-$format.json")"
        row "knihy-export --format $format, all books" "$(ms "$export_ms")" "cat program $(ms "$cat_ms")" \
            "$(ratio "$export_ms" "$cat_ms")" "-" ""
    done
fi
if [ "$have_import" = 1 ]; then
    if [ "$have_hyperfine" = 1 ]; then
        import_ms="$(hf "$work/import.json")"
        export_ms="$(hf "$work/export-csv.json")"
        row "knihy-import of the CSV, 100,000 books" "$(ms "$import_ms")" \
            "knihy-export csv $(ms "$export_ms")" "$(ratio "$import_ms" "$export_ms")" "< 2 s" \
            "$(verdict "$(awk -v a="$import_ms" 'BEGIN{print a < 2000}')")"
    fi
    for file in k100k k100k-x10; do
        rss="$(awk -F': ' '/Maximum resident/ { print $2 }' "$work/import-$file.txt")"
        row "  peak resident, $file.csv" "$(mib "${rss:-0}")" \
            "$(grep -o '[0-9]* books* added' "$work/import-$file.txt"), $(grep -o '[0-9]* duplicates* skipped' "$work/import-$file.txt")" \
            "" "" ""
    done
fi
row "  record reads of the load" "$(count "$(bm "$index" BM_Load reads)")" "" "" "" ""
names=(autor nazov vydavatel podoblast rok)
for column in 0 1 2 3 4; do
    resort="$(bm "$index" "BM_Resort/$column/" real_time)"
    row "Re-sort by ${names[$column]} ($(count "$(bm "$index" "BM_Resort/$column/" reads)") reads)" "$(ms "$resort")" "" "" "< 500 ms" \
        "$(verdict "$(awk -v a="$resort" 'BEGIN{print a < 500}')")"
done
row "Add one book (append, link, full sort)" "$(ms "$add_one")" "" "" "< 500 ms" \
    "$(verdict "$(awk -v a="$add_one" 'BEGIN{print a < 500}')")"
row "Delete one book (status byte, unlink)" "$(ms "$delete_one")" "add one $(ms "$add_one")" \
    "$(ratio "$delete_one" "$add_one")" "< 50 ms" "$(verdict "$(awk -v a="$delete_one" 'BEGIN{print a < 50}')")"
row "Restore one book (status byte, full sort)" "$(ms "$restore_one")" "add one $(ms "$add_one")" \
    "$(ratio "$restore_one" "$add_one")" "-" ""
row "Correct one book (append, status byte, full sort)" "$(ms "$correct_one")" "add one $(ms "$add_one")" \
    "$(ratio "$correct_one" "$add_one")" "-" ""
row "FindFrom, no match, author: per book" "$(ns "$(bm "$index" BM_FindNoMatch/0/ per_book)")" \
    "whole $(ms "$(bm "$index" BM_FindNoMatch/0/ real_time)")" "" "" ""
row "FindFrom, no match, annotation: per book" "$(ns "$(bm "$index" BM_FindNoMatch/4/ per_book)")" \
    "whole $(ms "$(bm "$index" BM_FindNoMatch/4/ real_time)")" "" "" ""
row "Index bytes per book after the load" "$(printf '%.2f' "$per_byte")" "" "" "<= 40" \
    "$(verdict "$(awk -v a="$per_byte" 'BEGIN{print a <= 40}')")"
row "  after adding books" "$(printf '%.2f' "$per_byte_add")" "" "" "<= 40" \
    "$(verdict "$(awk -v a="$per_byte_add" 'BEGIN{print a <= 40}')")"
for size in 100k 1m; do
    file="$work/peak-$size.txt"
    row "Load of $(peak "$file" books) books: peak resident (VmHWM)" "$(mib "$(peak "$file" VmHWM)")" \
        "anon $(mib "$(peak "$file" RssAnon)"), file $(mib "$(peak "$file" RssFile)")" "" "" ""
    row "  load time, index bytes per book" "$(peak "$file" load_seconds) s" \
        "$(peak "$file" index_bytes_per_book) B/book" "" "" ""
done
for cores in "${core_sets[@]}"; do
    tag="${cores//,/}"
    big="$work/index-1m-$tag.json"
    echo
    echo "1,000,000 books ($(stat -c %s "$work/k1m.dtb") bytes) on cores $cores"
    row "Measure" "Figure" "Reference (same run)" "Ratio" "Target" "Verdict"
    load_1m="$(bm "$big" BM_Load real_time)"
    sort_1m="$(bm "$big" BM_SortReference real_time)"
    row "Start-up load (open, scan, sort by author)" "$(ms "$load_1m")" "sort(1) $(ms "$sort_1m")" \
        "$(ratio "$load_1m" "$sort_1m")" "<= 1.5x" \
        "$(verdict "$(awk -v a="$load_1m" -v b="$sort_1m" 'BEGIN{print a <= 1.5*b}')")"
    if [ "$have_hyperfine" = 1 ]; then
        for size in 1m 100k; do
            load_prog="$(hf "$work/load-$size-$tag.json")"
            sort_prog="$(hf "$work/sort-$size-$tag.json")"
            row "  as whole programs, $size books" "$(ms "$load_prog")" "sort(1) $(ms "$sort_prog")" \
                "$(ratio "$load_prog" "$sort_prog")" "<= 1.5x" \
                "$(verdict "$(awk -v a="$load_prog" -v b="$sort_prog" 'BEGIN{print a <= 1.5*b}')")"
        done
    fi
    resort_1m="$(bm "$big" BM_Resort/1/ real_time)"
    row "Re-sort by nazov" "$(ms "$resort_1m")" "" "" "< 2.5 s" \
        "$(verdict "$(awk -v a="$resort_1m" 'BEGIN{print a < 2500}')")"
    add_1m="$(bm "$big" BM_AddOneBook real_time)"
    row "Add one book (append, link, full sort)" "$(ms "$add_1m")" "" "" "< 2 s" \
        "$(verdict "$(awk -v a="$add_1m" 'BEGIN{print a < 2000}')")"
    delete_1m="$(bm "$big" BM_DeleteOneBook real_time)"
    row "Delete one book (status byte, unlink)" "$(ms "$delete_1m")" "add one $(ms "$add_1m")" \
        "$(ratio "$delete_1m" "$add_1m")" "< 50 ms" \
        "$(verdict "$(awk -v a="$delete_1m" 'BEGIN{print a < 50}')")"
    restore_1m="$(bm "$big" BM_RestoreOneBook real_time)"
    row "Restore one book (status byte, full sort)" "$(ms "$restore_1m")" "add one $(ms "$add_1m")" \
        "$(ratio "$restore_1m" "$add_1m")" "-" ""
    correct_1m="$(bm "$big" BM_CorrectOneBook real_time)"
    row "Correct one book (append, status byte, full sort)" "$(ms "$correct_1m")" "add one $(ms "$add_1m")" \
        "$(ratio "$correct_1m" "$add_1m")" "-" ""
done
lending="$work/lending.json"
without="$(bm "$lending" BM_StartUpWithoutLoans real_time)"
with="$(bm "$lending" BM_StartUpWithLoans real_time)"
open_loans="$(bm "$lending" BM_OpenLoans real_time)"
window="$(bm "$lending" BM_LoansWindowOfAClass real_time)"
lend="$(bm "$lending" BM_LendAndReturn real_time)"
append_ref="$(bm "$lending" BM_AppendOneBook real_time)"
echo
row "Start-up with 200,000 loan events" "$(ms "$with")" "without $(ms "$without")" \
    "$(ratio "$with" "$without")" "<= 1.10x" "$(verdict "$(awk -v a="$with" -v b="$without" 'BEGIN { print (a <= 1.10 * b) }')")"
row "  the loans file's open alone" "$(ms "$open_loans")" "catalogue $(ms "$without")" \
    "$(ratio "$open_loans" "$without")" "" ""
row "  memory of the loans, bytes per event" "$(printf '%.1f' "$(bm "$lending" BM_OpenLoans bytes_per_event)")" "" "" "" ""
row "Loans window: open, narrowed to a class" "$(ms "$window")" "" "" "< 300 ms" \
    "$(verdict "$(awk -v a="$window" 'BEGIN { print (a < 300) }')")"
if [ -f "$work/loans-window.json" ]; then
    real_window="$(bm "$work/loans-window.json" BM_LoansWindowOpenNarrowed real_time)"
    rows_ref="$(bm "$work/loans-window.json" BM_OpenLoanRows real_time)"
    row "  the window itself: shown, a class typed" "$(ms "$real_window")" "its rows $(ms "$rows_ref")" \
        "$(ratio "$real_window" "$rows_ref")" "< 300 ms" \
        "$(verdict "$(awk -v a="$real_window" 'BEGIN { print (a < 300) }')")"
fi
row "Lend and return one book, 1,000,000 books" "$(ms "$lend")" "append a book $(ms "$append_ref")" \
    "$(ratio "$lend" "$append_ref")" "< 50 ms" "$(verdict "$(awk -v a="$lend" 'BEGIN { print (a < 50) }')")"
row "  catalogue reads of it (no sort)" "$(count "$(bm "$lending" BM_LendAndReturn catalogue_reads)")" "" "" "0" ""

echo
row "1,000,000 books on a 1 MiB stack" "$(peak "$work/peak-1m.txt" books)" "" "" "no overflow" \
    "$(verdict "$([ "$(peak "$work/peak-1m.txt" books)" = 1000000 ] && echo 1 || echo 0)")"
