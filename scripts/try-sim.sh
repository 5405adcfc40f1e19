#!/usr/bin/env bash
# Tries Tavrel without a controller: builds the program and the simulated
# controllers of tests/sim, starts one serial controller on a pseudo-terminal
# and three Ethernet controllers on loopback (127.x.y.1-3), prints what to type
# into Tavrel, and starts Tavrel pointed at them. The simulators stop when
# Tavrel ends. Nothing leaves 127.0.0.0/8.
#
# The trial runs as a portable install in build-try/bin: its settings and
# projects stay there and your own folders are not touched.
#   bash scripts/try-sim.sh [arguments for Tavrel, e.g. a .kq3 file]
#
# tests/install/trial_folder.sh sources this file for its functions.
set -euo pipefail

# The lock by which Tavrel keeps to one copy (editor/app/SingleInstance.cpp):
# "Mirelo" in the runtime folder the program would use, as Qt finds it:
# XDG_RUNTIME_DIR when it is a folder of this user's, the temporary folder
# when it is set to anything else, <temporary folder>/runtime-<user> when it
# is not set.
tavrel_lock() {
  local tmp=${TMPDIR:-/tmp} dir=${XDG_RUNTIME_DIR:-}
  if [ -z "$dir" ]; then
    dir=$tmp/runtime-$(id -un)
  elif [ ! -d "$dir" ] || [ ! -O "$dir" ]; then
    dir=$tmp
  fi
  echo "${dir%/}/Mirelo"
}

# Prints the process id of the Tavrel that holds the lock the trial's Tavrel
# would take, and fails when none does. Only that one clashes: the trial's
# Tavrel would say "Application is running?" and end. A Tavrel with another
# runtime folder (another login's) does not stop it, and a lock left by a
# copy that ended is taken over by the next one.
running_tavrel() {
  local lock pid
  lock=$(tavrel_lock)
  [ -r "$lock" ] || return 1
  pid=$(head -n 1 "$lock" 2>/dev/null) || return 1
  [[ "$pid" =~ ^[0-9]+$ ]] && [ -d "/proc/$pid" ] || return 1
  echo "$pid"
}

# Marks the trial's program folder as a portable install (the marker file
# the README describes), so that its settings and projects stay there however
# the program is started: one started by hand without TAVREL_PORTABLE takes
# them for its own, never for an earlier version's files to carry over into
# the user's folders.
mark_portable() {
  touch "$1/tavrel-portable"
}

main() {
cd "$(dirname "$0")/.."
if running=$(running_tavrel); then
  echo "Tavrel is already running for you (process $running): close it, then start the trial again." >&2
  exit 1
fi
bash scripts/install-deps.sh
cmake -S . -B build-try -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVREL_BUILD_TESTS=ON -DTAVREL_BUILD_BENCH=OFF >/dev/null
cmake --build build-try -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target Tavrel sim_serial_runner sim_ethernet_runner language_files
mark_portable build-try/bin

logs=$(mktemp -d)
build-try/bin/sim_serial_runner 86400 57600 >"$logs/serial" 2>&1 &
serial_pid=$!
build-try/bin/sim_ethernet_runner 3 86400 >"$logs/ethernet" 2>&1 &
ethernet_pid=$!
trap 'kill "$serial_pid" "$ethernet_pid" 2>/dev/null || true; rm -rf "$logs"' EXIT

for _ in $(seq 100); do
    grep -q '^serial port:' "$logs/serial" && grep -q '^export LANPOST_LOCAL_UDP_PORT' "$logs/ethernet" && break
    sleep 0.1
done
port=$(sed -n 's/^serial port: //p' "$logs/serial")
[ -n "$port" ] || { cat "$logs/serial" >&2; echo "the serial simulator did not start" >&2; exit 1; }
# Points lanpost's broadcasts and connections at the simulators.
eval "$(grep '^export ' "$logs/ethernet")"

cat <<TEXT

Simulated controllers are running.

Serial controller (57600 bit/s), for a screen of a model with a serial line
(such as LC-11; File > New screen asks the access code 582):
  Settings > Communication (F6), page Basic: type  $port  in Port and
  press Open. Baud rate must read 57600 (the default); if it does not,
  press Detect. Then Operations > Send to screen (F9), or Settings >
  Read back (F8).

Ethernet controllers, for a screen of a model with Ethernet (LC-14, or
LC-03 among the 2nd generation). lanpost is pointed at loopback by these
variables, already set for the Tavrel started below (use them to start it
yourself):
$(grep '^export ' "$logs/ethernet" | sed 's/^/  /')
$(grep '^# controller' "$logs/ethernet" | sed 's/^# /  /')
  Settings > Communication (F6): choose Fixed IP address and press Setup;
  on its Change page type one of these addresses as IP address and press
  the button under the fields (its caption is 确定, "OK"). Then
  Operations > Send to screen (F9), or Settings > Read back (F8).
  Operations > IP management lists the controllers too, after you press
  Scan.

Settings and projects of this trial stay in build-try/bin (it holds the
portable marker tavrel-portable, also for a Tavrel started there by hand).
Close Tavrel to stop the simulators.

TEXT
build-try/bin/Tavrel "$@"
}

if [[ "${BASH_SOURCE[0]}" == "$0" ]]; then
  main "$@"
fi
