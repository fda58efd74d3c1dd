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
  [ -n "$seconds" ] || continue  # stopped at the time limit: no point to draw
  echo "$files $seconds $peak" >>"$series/$tool-$operation"
done
plots_time="" plots_memory=""
# One colour per tool; one point and line style per operation.
colour=1
for tool in tallyroot rhash hashdeep mtree; do
  point=1
  for operation in store compare store-one-folder compare-one-folder; do
    data="$series/$tool-$operation"
    style="linecolor $colour pointtype $point pointsize 1.5 dashtype $(((point - 1) % 2 + 1))"
    point=$((point + 1))
    [ -f "$data" ] || continue
    plots_time+="\"$data\" using 1:2 with linespoints $style title \"$tool $operation\", "
    plots_memory+="\"$data\" using 1:(\$3/1024) with linespoints $style title \"$tool $operation\", "
  done
  colour=$((colour + 1))
done
gnuplot <<GNUPLOT
set terminal pngcairo size 1500,560 font ",10"
set output "$png"
set multiplot layout 1,2 title "Store and compare, MD5, page-cached (bench/scaling.sh)"
set logscale xy
set key outside right top
set xlabel "files"
set ylabel "seconds"
set title "time"
plot ${plots_time%, }
set ylabel "peak memory (MiB)"
set title "peak memory"
plot ${plots_memory%, }
unset multiplot
GNUPLOT
