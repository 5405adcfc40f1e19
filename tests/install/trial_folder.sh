#!/usr/bin/env bash
# Usage: trial_folder.sh <build folder>
# The trial's program folder as scripts/try-sim.sh lays it out, with the
# settings and a project a trial leaves there, is started by hand the way the
# script's text invites (without TAVREL_PORTABLE, offscreen, lanpost on
# loopback) with an empty home: nothing of the trial may land in the home's
# folders. The same start in a folder without the marker first shows that
# the check can fail (an earlier version's folder is carried over).
# While that program runs, the script's check refuses the trial only for
# the runtime folder whose lock the program holds, not for another login's.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=scripts/try-sim.sh
source "$here/../../scripts/try-sim.sh"

# Inside the build folder, so that the program can be linked, not copied.
work=$(mktemp -d "$build/trial-test.XXXXXX")
trap 'kill "$program" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
program=

fail() { echo "FAIL: $*" >&2; exit 1; }

# A program folder holding a trial's files: config.xml and a project.
lay_out() {
    local bin=$1
    mkdir -p "$bin/ProjFile"
    cp -l "$build/bin/Tavrel" "$build/bin/"*.so "$bin/" 2>/dev/null || cp "$build/bin/Tavrel" "$build/bin/"*.so "$bin/"
    cp -r "$build/bin/language" "$bin/"
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<Config/>\n' >"$bin/config.xml"
    printf 'trial screen\n' >"$bin/ProjFile/trial.kq3"
}

# Starts bin/Tavrel by hand in the background with an empty home of its own.
start() {
    local bin=$1 home=$2
    mkdir -p "$home/run"
    chmod 700 "$home/run"
    (cd "$home" && exec env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=offscreen \
        LANPOST_BROADCAST_ADDR=127.0.0.1 LANPOST_LOCAL_ADDR=127.0.0.1 LANPOST_LOCAL_UDP_PORT=0 \
        timeout -s TERM 120 "$bin/Tavrel" >"$home/log" 2>&1) &
    program=$!
    # Up once it holds its lock and has made its scratch folder, in the home
    # or beside itself: that comes after carrying over what it would.
    for _ in $(seq 600); do
        if XDG_RUNTIME_DIR="$home/run" running_tavrel >/dev/null \
            && { [ -d "$bin/temp" ] || [ -d "$home/.cache/tavrel/temp" ]; }; then
            return 0
        fi
        kill -0 "$program" 2>/dev/null || { cat "$home/log" >&2; fail "the program ended at its start"; }
        sleep 0.1
    done
    cat "$home/log" >&2
    fail "the program did not take its lock"
}

stop() {
    kill "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
    program=
}

carried() {
    local home=$1
    [ -e "$home/.config/tavrel/config.xml" ] || [ -e "$home/.local/share/tavrel/ProjFile/trial.kq3" ]
}

# A folder of an earlier version: its files are carried into the home.
lay_out "$work/earlier"
start "$work/earlier" "$work/home-earlier"
stop
carried "$work/home-earlier" || fail "an earlier version's folder was not carried over: the check below proves nothing"

# The trial's folder, marked as the script marks it.
lay_out "$work/trial"
mark_portable "$work/trial"
start "$work/trial" "$work/home"
carried "$work/home" && fail "the trial's files were carried into the home's folders"
[ -f "$work/trial/config.xml" ] && [ -f "$work/trial/ProjFile/trial.kq3" ] || fail "the trial's own files are gone"

# The trial is refused only where it would clash: the runtime folder whose
# lock the running program holds, not another login's.
mkdir -p "$work/other-run"
chmod 700 "$work/other-run"
held=$(XDG_RUNTIME_DIR="$work/home/run" running_tavrel) || fail "the running program's lock was not seen"
[ "$held" = "$(pgrep -P "$program" -x Tavrel)" ] || fail "the lock names process $held, not the program's"
other=$(XDG_RUNTIME_DIR="$work/other-run" running_tavrel) && fail "refused for another login's Tavrel (process $other)"
stop
after=$(XDG_RUNTIME_DIR="$work/home/run" running_tavrel) && fail "refused after the program ended (process $after)"
echo "the trial's folder keeps its files; only a clashing Tavrel stops the trial"
