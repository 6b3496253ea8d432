#!/bin/bash
# usage: hostile_swap.sh TOOL LABEL fifo|zero : runs --check on a copy of swap-98.html and swaps the
# page for a FIFO or a link to /dev/zero 0.4 s into the run (the import takes over a second)
tool=$1; label=$2; kind=$3
d=$(mktemp -d /tmp/hostile_swap.XXXXXX)
cp ${PAGES:-/tmp/hostile_pages}/swap-98.html ${PAGES:-/tmp/hostile_pages}/big.png $d/
( sleep 0.4; if [ $kind = fifo ]; then mkfifo $d/fifo && mv $d/fifo $d/swap-98.html; else ln -s /dev/zero $d/zero && mv -T $d/zero $d/swap-98.html; fi ) &
/usr/bin/time -f "%e %M %x" -o $d/time timeout -s KILL 20 bash -c "ulimit -v 4000000; exec $tool --check $d/swap-98.html" > $d/out 2> $d/err
wait
set -- $(tail -1 $d/time)
echo "$label wall=${1}s peakRSS=$(( $2 / 1024 ))MiB exit=$3 err=$(head -c 200 $d/err | tr '\n' ' ')"
rm -rf $d
