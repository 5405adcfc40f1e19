#!/usr/bin/env bash
# Usage: installed_start.sh <build folder>
# Installs into a temporary prefix, checks the layout and the run path, and
# starts the installed program (offscreen, lanpost on loopback) from an
# unrelated folder with an empty home: it must come up with its language
# files. Then again with the language files moved away, where it must say so
# (which shows the first check can fail). Last, it removes the install as the
# README says.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
for f in bin/Tavrel lib/tavrel/libplatform.so lib/tavrel/liblanpost.so lib/tavrel/librimbrel.so \
         share/tavrel/language/English.dll share/tavrel/language/Iran.dll \
         share/applications/tavrel.desktop share/icons/hicolor/scalable/apps/tavrel.svg; do
    [ -e "$prefix/$f" ] || fail "$f not installed"
done
readelf -d "$prefix/bin/Tavrel" | grep -q 'R.*PATH.*\$ORIGIN/../lib/tavrel' || fail "Tavrel has no run path to lib/tavrel"

# Starts the installed program for a few seconds; its output goes to $1.
start() {
    local home=$work/home out=$1
    rm -rf "$home"; mkdir -p "$home/run"; chmod 700 "$home/run"
    # A timeout ending it (124) means it was up and running.
    local rc=0
    (cd "$home" && env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=offscreen \
        LANPOST_BROADCAST_ADDR=127.0.0.1 LANPOST_LOCAL_ADDR=127.0.0.1 LANPOST_LOCAL_UDP_PORT=0 \
        timeout -s TERM 8 "$prefix/bin/Tavrel" >"$out" 2>&1) || rc=$?
    [ "$rc" -eq 124 ] || { cat "$out" >&2; fail "the installed program ended with $rc instead of running"; }
    [ -d "$home/.config/tavrel" ] || fail "no settings folder under the user's XDG config folder"
    [ ! -e "$prefix/bin/config.xml" ] && [ ! -e "$prefix/bin/ProjFile" ] || fail "user files created beside the program"
}

start "$work/first.log"
if grep -q 'Language file not used' "$work/first.log"; then
    cat "$work/first.log" >&2
    fail "the installed program did not find its language files"
fi

mv "$prefix/share/tavrel/language" "$prefix/share/tavrel/language.away"
start "$work/second.log"
grep -q 'Language file not used' "$work/second.log" || { cat "$work/second.log" >&2; fail "missing language files went unnoticed"; }
echo "installed program started with its texts"

# The README's removal lines leave no folder of Tavrel's own behind.
mv "$prefix/share/tavrel/language.away" "$prefix/share/tavrel/language"
xargs rm < "$build/install_manifest.txt"
rmdir "$prefix/lib/tavrel" "$prefix/share/tavrel/language" "$prefix/share/tavrel"
for d in lib/tavrel share/tavrel bin/Tavrel; do
    [ ! -e "$prefix/$d" ] || fail "$d left after the removal"
done
echo "removed without a trace"
