#!/usr/bin/env bash
# The demo world, run inside tools/netns-run by scripts/run.sh --demo:
#   10.77.0.10  a simulated processor with its FTP server (backups, firmware)
#   10.77.0.11  a simulated desktop controller
#   10.77.0.1   an update server on port 8080 with a newer processor firmware,
#               controller firmware and application installer
# then the application, pointed at that update server.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${SORELLAN_NETNS:-}" ]; then
    echo "demo.sh: run it through tools/netns-run (scripts/run.sh --demo does)" >&2
    exit 2
fi

app=${1:-./build/sources/sorellan24}
sim=${2:-./build/tools/simulator/sorellan-sim}
# Inside the namespace's own folder, which tools/netns-run removes as it ends.
world=$(mktemp -d "${XDG_CACHE_HOME:-${TMPDIR:-/tmp}}/sorellan-demo.XXXXXX")
pids=()
cleanup() {
    trap - EXIT INT TERM HUP
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    rm -rf "$world"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# The update server's files: catalogues and images with their digests.
updates="$world/updates"
mkdir -p "$updates/velmor-sorellan24-update" "$updates/velmor-sorellan24-update-test" "$updates/images" "$world/ftp"
base="http://10.77.0.1:8080/images"
head -c 1500000 /dev/urandom > "$updates/images/sorellan24-1.3.0.tar"
head -c 200000 /dev/urandom > "$updates/images/controller-2.1.0.db"
head -c 800000 /dev/urandom > "$updates/images/sorellan24-1.2.14.dmg"
digest() { sha256sum "$updates/images/$1" | cut -d' ' -f1; }
cat > "$updates/velmor-sorellan24-update-test/updateSorellan.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<Config><Brand Name="Velmor"><Family Name="Tessaline">
<Product Name="Sorellan24" ProductID="0x1"><Revisions>
<Revision Version="1.3.0" ImageUrl="$base/sorellan24-1.3.0.tar" Sha256="$(digest sorellan24-1.3.0.tar)" SpecialPostInstructions="The processor restarts after loading the firmware."/>
</Revisions></Product>
<Product Name="Sorellan24" ProductID="0x2"><Revisions>
<Revision Platform="Mac" Version="1.2.14" ReleaseDate="2026-12-01" ReleaseNote="Demo release." ImageUrl="$base/sorellan24-1.2.14.dmg" Sha256="$(digest sorellan24-1.2.14.dmg)"/>
</Revisions></Product>
</Family></Brand></Config>
XML
cp "$updates/velmor-sorellan24-update-test/updateSorellan.xml" "$updates/velmor-sorellan24-update/updateSorellan.xml"
cat > "$updates/velmor-sorellan24-update/DesktopController.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<Config><Brand Name="Velmor"><Family Name="Sorellan24">
<Product Name="DesktopController" ProductID="0x3"><Revisions>
<Revision Version="2.1.0" ImageUrl="$base/controller-2.1.0.db" Sha256="$(digest controller-2.1.0.db)"/>
</Revisions></Product>
</Family></Brand></Config>
XML

/usr/bin/python3 -m http.server 8080 --bind 10.77.0.1 --directory "$updates" >/dev/null 2>&1 &
pids+=($!)
# The processor's FTP server takes the processor's own login. It reads commands
# until its input ends: a pipe it holds open itself never does.
mkfifo "$world/ftp-commands"
FTP_TEST_PASSWORD="ledgroup@594" /usr/bin/python3 tests/support/ftpserver.py \
    --address 10.77.0.10 --root "$world/ftp" <>"$world/ftp-commands" >/dev/null 2>&1 &
pids+=($!)
"$sim" --address 10.77.0.10 --broadcast 10.77.0.255 --name "Demo Room" --ftp-root "$world/ftp" &
pids+=($!)
"$sim" --address 10.77.0.11 --broadcast 10.77.0.255 --desktop-controller --name "Desk A" &
pids+=($!)

# The application's settings live in the namespace's own folder.
mkdir -p "$XDG_CONFIG_HOME/Ostrel"
printf '[Update]\nHost=10.77.0.1:8080\n' > "$XDG_CONFIG_HOME/Ostrel/Sorellan24.conf"
sleep 0.5
# In the background, so that a signal to this script ends it and the rest at once.
"$app" &
pids+=($!)
wait "$!"
