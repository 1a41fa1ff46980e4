#!/bin/bash
# Runs part PART of COUNT of a Qt test executable: its test functions, each data row on its
# own, dealt out in turn to the COUNT parts, so that the waits of one long executable run side
# by side as several tests. Every function lands in exactly one part, also one added later.
# Arguments: the executable, PART (1..COUNT), COUNT.
set -euo pipefail
exe=$1
part=$2
count=$3

# -datatags lists "Class function" or "Class function tag" per line without running a test.
listing=$("$exe" -datatags)
items=()
i=0
while IFS= read -r line; do
    [ -n "$line" ] || continue
    rest=${line#* }
    function=${rest%% *}
    if [ "$rest" != "$function" ]; then
        item="$function:${rest#* }"
    else
        item=$function
    fi
    if [ $((i % count + 1)) -eq "$part" ]; then
        items+=("$item")
    fi
    i=$((i + 1))
done <<< "$listing"

if [ "$i" -eq 0 ]; then
    echo "$exe -datatags listed no test function" >&2
    exit 1
fi
if [ ${#items[@]} -eq 0 ]; then
    echo "part $part of $count of $(basename "$exe"): no test function falls to it"
    exit 0
fi
exec "$exe" "${items[@]}"
