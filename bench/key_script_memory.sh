#!/usr/bin/env bash
# Peak memory of demo_record reading a long valid key script, against the
# size of the script and against a run with the default script (the floor).
# usage: bench/key_script_memory.sh path/to/demo_record [MiB]
set -eu
record=${1:?usage: key_script_memory.sh path/to/demo_record [MiB]}
mib=${2:-32}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# One Space typed ahead, then a key in every pass's wait: four bytes an item.
python3 -c "
import sys
n = $mib << 20
item = b'1:6\n'
sys.stdout.buffer.write(b'space\n' + item * ((n - 6) // len(item)))
" >"$work/keys"
size=$(stat -c %s "$work/keys")
floor=$(/usr/bin/time -f %M "$record" a --passes 2 2>&1 >/dev/null | tail -n 1)
peak=$(/usr/bin/time -f %M "$record" a --passes 2 --keys-file "$work/keys" 2>&1 >/dev/null | tail -n 1)
echo "script: $size bytes; peak resident: ${peak} KiB; floor (default script): ${floor} KiB"
awk -v p="$peak" -v s="$size" 'BEGIN { printf "peak / script size: %.2f\n", p * 1024 / s }'
