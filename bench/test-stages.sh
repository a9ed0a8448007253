#!/usr/bin/env bash
# Times the test command the way CI runs it: a fresh clone of this checkout's HEAD in a
# temporary folder, `bash scripts/test.sh` there, and the time of each stage at the end.
#
#   bash bench/test-stages.sh              # with the compiler cache as it is (a later run)
#   bash bench/test-stages.sh --cold       # with an empty compiler cache (a fresh machine)
#   bash bench/test-stages.sh --touch FILE # after a change to one source file of the clone
#   bash bench/test-stages.sh --cache DIR  # with the compiler cache in DIR (empty: a fresh
#                                          # machine; run again with --touch: the run after)
#
# The table is also kept in bench/results/test-stages-<date>.txt of the checkout (not committed).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
cold=0
touch_file=""
cache_dir=""
while [ $# -gt 0 ]; do
    case "$1" in
        --cold) cold=1 ;;
        --touch) touch_file=$2; shift ;;
        --cache) cache_dir=$2; shift ;;
        *) echo "usage: $0 [--cold | --cache DIR] [--touch FILE]" >&2; exit 2 ;;
    esac
    shift
done

work=$(mktemp -d /tmp/korvan-stages.XXXXXX)
trap 'rm -rf "$work"' EXIT
git clone -q "$ROOT" "$work/korvan"
if [ "$cold" = 1 ]; then
    export CCACHE_DIR="$work/ccache"
elif [ -n "$cache_dir" ]; then
    mkdir -p "$cache_dir"
    cold=$([ -z "$(ls -A "$cache_dir")" ] && echo 1 || echo 0)
    export CCACHE_DIR="$cache_dir"
fi
if [ -n "$touch_file" ]; then
    # A comment line at the end changes the file's text, so the cache cannot serve it.
    echo "// changed for the timing run $(date +%s)" >> "$work/korvan/$touch_file"
fi
mkdir -p "$ROOT/bench/results"
out="$ROOT/bench/results/test-stages-$(date +%Y%m%d-%H%M%S).txt"
set +e
(cd "$work/korvan" && CI=true bash scripts/test.sh </dev/null) 2>&1 | tee "$work/run.log"
rc=${PIPESTATUS[0]}
set -e
{
    echo "HEAD $(git rev-parse --short HEAD), $(nproc) cores, cold=$cold, touched=${touch_file:-none}, exit $rc"
    sed -n '/^== Time of each stage/,$p' "$work/run.log"
} > "$out"
echo
cat "$out"
exit "$rc"
