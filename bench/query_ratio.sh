#!/bin/sh
# kestova-cli query over 1,000,000 draws of seven numbers, plain and with TOP,
# against the sqlite3 shell printing the same rows; both write to /dev/null.
# Prints the best of three runs of each and the ratio (goal for the streamed
# plain query: at most 1.0), and kestova-cli's peak memory (goal without TOP:
# under 30 MB).
#   sh bench/query_ratio.sh BUILD_DIR
set -eu

BUILD=${1:?usage: query_ratio.sh BUILD_DIR}
CLI="$BUILD/kestova-cli"
SHELL_DB=/usr/bin/sqlite3
[ -x "$CLI" ] || { echo "query_ratio: no kestova-cli in $BUILD" >&2; exit 1; }
[ -x "$SHELL_DB" ] || { echo "query_ratio: no sqlite3 shell at $SHELL_DB" >&2; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestova-ratio-XXXXXX")
trap 'rm -rf "$WORK"' EXIT INT TERM
"$CLI" setup "$WORK" >/dev/null 2>&1
"$SHELL_DB" "$WORK/DLT.db" <<'SQL'
CREATE TABLE big (QS TEXT COLLATE NOCASE NOT NULL PRIMARY KEY, RQ TEXT COLLATE NOCASE,
  H1 INTEGER, H2 INTEGER, H3 INTEGER, H4 INTEGER, H5 INTEGER, L1 INTEGER, L2 INTEGER,
  T TEXT COLLATE NOCASE) STRICT;
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000)
INSERT INTO big SELECT printf('%07d', i), date('2007-05-30', '+' || (i % 9000) || ' days'),
  1 + abs(random()) % 35, 1 + abs(random()) % 35, 1 + abs(random()) % 35, 1 + abs(random()) % 35,
  1 + abs(random()) % 35, 1 + abs(random()) % 12, 1 + abs(random()) % 12, '' FROM n;
COMMIT;
SQL

now() { date +%s%N; }

# best_of CMD...: the shortest of three wall times, in nanoseconds.
best_of() {
    best=0
    for _ in 1 2 3; do
        start=$(now)
        "$@" >/dev/null
        took=$(( $(now) - start ))
        if [ "$best" -eq 0 ] || [ "$took" -lt "$best" ]; then best=$took; fi
    done
    echo "$best"
}

# peak_kb CMD...: the peak resident memory of a run, in kilobytes.
peak_kb() {
    python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=True)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$@"
}

compare() {  # name kestova-sql shell-sql goal
    rows=$("$CLI" --dir "$WORK" query "$2" | wc -l)
    [ "$rows" -eq 1000000 ] || { echo "query_ratio: $1 gave $rows rows" >&2; exit 1; }
    ours=$(best_of "$CLI" --dir "$WORK" query "$2")
    theirs=$(best_of "$SHELL_DB" -separator ' ' "$WORK/DLT.db" "$3")
    peak=$(peak_kb "$CLI" --dir "$WORK" query "$2")
    awk -v n="$1" -v a="$ours" -v b="$theirs" -v g="$4" -v m="$peak" 'BEGIN {
        r = a / b
        printf "%-13s kestova-cli %.3f s  sqlite3 %.3f s  ratio %.2f  (goal <= %s: %s)  peak %.1f MB\n",
               n, a / 1e9, b / 1e9, r, g, (r <= g ? "met" : "MISSED"), m / 1024 }'
}

compare plain "select h1,h2,h3,h4,h5,l1,l2 from big" "select h1,h2,h3,h4,h5,l1,l2 from big" 1.0
compare top_reversed "select top 1000000 h1,h2,h3,h4,h5,l1,l2 from big order by qs desc" \
    "select h1,h2,h3,h4,h5,l1,l2 from big order by qs desc" 1.5
