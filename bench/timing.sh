# Shell helpers of the benchmark scripts, sourced by them. The caller sets
# `runs` (how often time_runs runs a command) and `results` (the file that
# field reads) where it uses those two.

now_ns() { date +%s%N; }

# time_runs NAME COMMAND...: runs the command RUNS times, prints
# "NAME best_ms=... median_ms=..." from the wall-clock times.
time_runs() {
    local name=$1
    shift
    local times=()
    local i t0 t1
    for ((i = 0; i < runs; i++)); do
        t0=$(now_ns)
        "$@" >/dev/null 2>&1
        t1=$(now_ns)
        times+=("$(( (t1 - t0) / 1000 ))")
    done
    printf '%s\n' "${times[@]}" | sort -n | awk -v name="$name" '
        { v[NR] = $1 / 1000.0 }
        END {
            med = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
            printf "%s best_ms=%.1f median_ms=%.1f n=%d\n", name, v[1], med, NR
        }'
}

# field LINE-PREFIX KEY: the value of KEY on the first line of $results
# starting with LINE-PREFIX and a space.
field() {
    awk -v p="$1" -v k="$2" 'index($0, p " ") == 1 {
        for (i = 2; i <= NF; i++) { split($i, kv, "="); if (kv[1] == k) { print kv[2]; exit } } }' \
        "$results"
}

# wall_ms COMMAND...: the command's wall-clock time in ms.
wall_ms() {
    local t0 t1
    t0=$(now_ns)
    "$@" >/dev/null 2>&1
    t1=$(now_ns)
    awk -v d="$((t1 - t0))" 'BEGIN { printf "%.3f\n", d / 1e6 }'
}

# value KEY: the value of KEY=... on standard input.
value() {
    awk -v k="$1" '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); if (kv[1] == k) { print kv[2]; exit } } }'
}

# The median of the numbers on standard input, one a line.
median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
