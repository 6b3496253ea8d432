#!/bin/sh
# usage: hostile_time.sh TOOL LABEL ARGS... ; prints label, wall seconds, peak RSS MiB, exit, out bytes
tool=$1; label=$2; shift 2
/usr/bin/time -f "%e %M %x" -o ${TMPDIR:-/tmp}/hostile_time.$$ timeout 300 "$tool" "$@" > ${TMPDIR:-/tmp}/hostile_out.$$ 2>${TMPDIR:-/tmp}/hostile_err.$$
set -- $(cat ${TMPDIR:-/tmp}/hostile_time.$$ | tail -1)
echo "$label wall=${1}s peakRSS=$(( $2 / 1024 ))MiB exit=$3 stdout=$(stat -c %s ${TMPDIR:-/tmp}/hostile_out.$$)B"
rm -f ${TMPDIR:-/tmp}/hostile_time.$$ ${TMPDIR:-/tmp}/hostile_out.$$ ${TMPDIR:-/tmp}/hostile_err.$$
