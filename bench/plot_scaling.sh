#!/usr/bin/env bash
# Draws the CSV of bench/scaling.sh (tool,operation,files,seconds,peak_kb) as a PNG: time and
# peak memory against the number of files, one line per tool and operation (one point each for
# the operations on one folder of many files).
# Usage: bench/plot_scaling.sh CSV PNG      Needs: gnuplot-nox (Debian).
set -euo pipefail
csv=$1
png=$2
series=$(mktemp -d)
trap 'rm -rf "$series"' EXIT
# One data file per tool and operation, so that gnuplot draws each as a line of its own.
tail -n +2 "$csv" | while IFS=, read -r tool operation files seconds peak; do
  echo "$files $seconds $peak" >>"$series/$tool-$operation"
done
plots_time="" plots_memory=""
for tool in tallyroot rhash hashdeep mtree; do
  for operation in store compare store-one-folder compare-one-folder; do
    data="$series/$tool-$operation"
    [ -f "$data" ] || continue
    plots_time+="\"$data\" using 1:2 with linespoints title \"$tool $operation\", "
    plots_memory+="\"$data\" using 1:(\$3/1024) with linespoints title \"$tool $operation\", "
  done
done
gnuplot <<GNUPLOT
set terminal pngcairo size 1200,500 font ",10"
set output "$png"
set multiplot layout 1,2 title "Store and compare, MD5, page-cached (bench/scaling.sh)"
set logscale xy
set key left top
set xlabel "files"
set ylabel "seconds"
set title "time"
plot ${plots_time%, }
set ylabel "peak memory (MiB)"
set title "peak memory"
plot ${plots_memory%, }
unset multiplot
GNUPLOT
