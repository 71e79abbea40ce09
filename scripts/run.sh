#!/usr/bin/env bash
# Sets up, builds and starts the application.
#   scripts/run.sh          start it on this computer's network
#   scripts/run.sh --demo   start the device simulator and the application together
#                           inside a private network namespace (no processor needed)
set -euo pipefail
cd "$(dirname "$0")/.."
demo=0
if [ "${1:-}" = "--demo" ]; then demo=1; fi

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORELLAN_BUILD_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"

if [ "$demo" -eq 0 ]; then
    exec ./build/sources/sorellan24
fi

# The demo (scripts/demo.sh): a simulated processor, a desktop controller and an
# update server beside the application.
# Without a display the window is drawn off screen, by the software scene graph
# (there is no OpenGL context off screen).
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    export QT_QPA_PLATFORM=offscreen
    export QT_QUICK_BACKEND=software
    echo "run.sh: no display (DISPLAY and WAYLAND_DISPLAY are unset): the demo runs with its window" \
         "drawn off screen, so nothing appears. Start it from a desktop session to see the window;" \
         "stop it with Ctrl+C." >&2
fi
# The demo runs in its own process namespace and process group: Ctrl+C or a
# signal to this script stops it (its script cleans up on TERM), and when it or
# this script ends, however, the namespace ends everything it started.
ns=(unshare --pid --kill-child)
if [ "$(id -u)" -ne 0 ]; then ns=(unshare --map-root-user --pid --kill-child); fi
set -m
setpriv --pdeathsig KILL "${ns[@]}" tools/netns-run scripts/demo.sh &
demo=$!
stop() {
    trap - INT TERM HUP
    kill -TERM -- "-$demo" 2>/dev/null || true
    for _ in $(seq 30); do kill -0 "$demo" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$demo" 2>/dev/null || true
}
trap 'stop; exit 130' INT
trap 'stop; exit 143' TERM HUP
wait "$demo"
