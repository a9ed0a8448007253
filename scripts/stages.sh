# Stage timing for the project's scripts: `stage NAME COMMAND...` runs the command under a
# heading and notes how long it took; the table of all stages is printed when the script ends,
# also when a stage failed (that stage is marked).
KORVAN_STAGE_NAMES=()
KORVAN_STAGE_SECONDS=()
KORVAN_STAGE_START=$EPOCHREALTIME
KORVAN_STAGE_CURRENT=""
KORVAN_STAGE_CURRENT_START=""

stage() {
    local name=$1
    shift
    echo "== $name"
    KORVAN_STAGE_CURRENT=$name
    KORVAN_STAGE_CURRENT_START=$EPOCHREALTIME
    "$@"
    KORVAN_STAGE_NAMES+=("$name")
    KORVAN_STAGE_SECONDS+=("$(awk -v a="$KORVAN_STAGE_CURRENT_START" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')")
    KORVAN_STAGE_CURRENT=""
}

stage_summary() {
    local i
    echo "== Time of each stage (seconds)"
    for i in "${!KORVAN_STAGE_NAMES[@]}"; do
        printf '%8s  %s\n' "${KORVAN_STAGE_SECONDS[$i]}" "${KORVAN_STAGE_NAMES[$i]}"
    done
    if [ -n "$KORVAN_STAGE_CURRENT" ]; then
        printf '%8s  %s (failed)\n' \
            "$(awk -v a="$KORVAN_STAGE_CURRENT_START" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')" \
            "$KORVAN_STAGE_CURRENT"
    fi
    printf '%8s  %s\n' \
        "$(awk -v a="$KORVAN_STAGE_START" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')" "total"
}

# A stage that failed ends the script through `set -e`; the table still shows how far it got.
trap '[ -n "$KORVAN_STAGE_CURRENT" ] && stage_summary' EXIT
