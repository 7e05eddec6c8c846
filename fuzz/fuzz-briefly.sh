#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a libFuzzer target on a copy of a seed corpus.
#
#   fuzz-briefly.sh FUZZER SEED_CORPUS WORK_DIR [libFuzzer flags...]
#
# WORK_DIR is emptied and receives the inputs the run finds; SEED_CORPUS is only
# read. Exits non-zero when the fuzzer finds a crash, a leak or a broken property.
set -eu
fuzzer="$1"
seeds="$2"
work="$3"
shift 3
rm -rf "$work"
mkdir -p "$work"
exec "$fuzzer" "$@" "$work" "$seeds"
