#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command as the first program of a desktop session of its own: a new
# session bus (dbus-run-session) and a new runtime directory for the user
# alone, removed afterwards. The bus and runtime directory of whoever runs the
# tests are never used, and a program that reaches for them (Qt does, on X)
# finds the same on every machine instead of trying to start a bus itself.
#
#     own-session.sh <command> [<argument>...]
set -eu

runtime=$(mktemp -d "${TMPDIR:-/tmp}/knihy-runtime-XXXXXX")
trap 'rm -rf -- "$runtime"' EXIT
chmod 0700 "$runtime"

status=0
env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$runtime" dbus-run-session -- "$@" || status=$?
exit "$status"
