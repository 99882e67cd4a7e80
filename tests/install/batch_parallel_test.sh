#!/usr/bin/env bash
# The batch recipe of docs/batch-runs.md on this machine: GNU parallel with
# two "hosts" (":" runs here; "host-b" goes through a stand-in for ssh that
# runs the command here, as a host sharing the same storage would), a job
# log, a run stopped early and resumed, and a second resume with nothing
# left to do. Checks that every expected slice exists exactly once, that
# both hosts worked, and that resuming wrote nothing twice (no slice of the
# first run was replaced, no source ran twice).
# Usage: batch_parallel_test.sh TAMBERLO_CLI      (exit 77: no GNU parallel)
set -euo pipefail
cli=$(realpath "$1")
command -v parallel >/dev/null || { echo "skipped: GNU parallel is not installed"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/tamberlo-batch.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A small collection in two folders: 24-bit BMPs of assorted sizes.
# (perl comes with parallel)
bmp() { # FILE WIDTH HEIGHT
  perl -e 'my ($w, $h) = @ARGV; my $size = int(($w * 3 + 3) / 4) * 4 * $h;
    print pack("a2 V3 V3 v2 V6", "BM", 54 + $size, 0, 54, 40, $w, $h, 1, 24, 0, $size, 2835, 2835, 0, 0);
    print pack("C*", map { int(rand(256)) } 1 .. $size);' "$2" "$3" >"$1"
}
collection="$work/collection"
mkdir -p "$collection/2025" "$collection/2026"
expected=()
for i in $(seq 1 12); do
  dir=$((i % 2 ? 2025 : 2026))
  bmp "$collection/$dir/shot-$i.bmp" $((20 + i)) $((90 + 7 * i))
  for r in 1 2 3; do for c in 1 2; do expected+=("$dir/shot-${i}_${r}_${c}.PNG"); done; done
done

# The hosts: this machine twice over, once directly and once "remotely".
mkdir "$work/bin"
cat >"$work/bin/stand-in-ssh" <<'SSH'
#!/bin/sh
# Stands in for ssh to a host with the same files: drops the options and the
# host name and runs the command line here, as the remote shell would, with
# the login shell set as sshd sets it (parallel's remote wrapper runs the job
# through $SHELL).
export SHELL="${SHELL:-/bin/sh}"
while [ $# -gt 0 ]; do case $1 in -*) shift ;; *) break ;; esac; done
shift
[ "$1" = -- ] && shift
exec sh -c "$*"
SSH
chmod +x "$work/bin/stand-in-ssh"
printf '1/:\n1/host-b\n' >"$work/hosts"

slices="$work/slices"
joblog="$work/slices.joblog"
# The recipe (docs/batch-runs.md), with the stand-in ssh and a stop after
# a few jobs in the first run.
run() {
  (cd "$collection" && find . -name '*.bmp' -printf '%P\n' | sort >"$work/list.txt" &&
    PATH="$work/bin:$PATH" parallel -q --ssh stand-in-ssh --sshloginfile "$work/hosts" --workdir "$collection" \
      --joblog "$joblog" --resume "$@" \
      "$cli" slice {} --rows 3 --cols 2 --format png --jobs 1 --quiet --out "$slices/{//}" \
      :::: "$work/list.txt")
}

echo "== first run, stopped after 5 jobs"
run --halt soon,done=5 || true
done_first=$(($(wc -l <"$joblog") - 1))
((done_first >= 5 && done_first < 12)) || fail "the first run did $done_first jobs"
(cd "$slices" && find . -type f -printf '%P %i %T@\n' | sort) >"$work/first.txt"

echo "== resumed"
run
echo "== resumed again: nothing left"
run
[ "$(($(wc -l <"$joblog") - 1))" = 12 ] || fail "the job log holds $(($(wc -l <"$joblog") - 1)) jobs, not 12"

# Every source ran exactly once, successfully, on one of the two hosts.
awk -F'\t' 'NR > 1 && $7 != 0 { print "job " $1 " exited " $7; bad = 1 } END { exit bad }' "$joblog" ||
  fail "failed jobs"
ran=$(awk -F'\t' 'NR > 1 { print $9 }' "$joblog" | sort | uniq -d)
[ -z "$ran" ] || fail "ran twice: $ran"
hosts=$(awk -F'\t' 'NR > 1 { print $2 }' "$joblog" | sort -u | tr '\n' ' ')
[ "$hosts" = ": host-b " ] || fail "hosts used: $hosts"

# Every expected slice exists, once, and nothing else.
(cd "$slices" && find . -type f -printf '%P\n' | sort) >"$work/have.txt"
printf '%s\n' "${expected[@]}" | sort >"$work/want.txt"
diff "$work/want.txt" "$work/have.txt" || fail "slices differ from the expected set"

# The slices of the first run were not written again (same file, same time).
while read -r name inode mtime; do
  if [ "$(find "$slices/$name" -printf '%i %T@')" != "$inode $mtime" ]; then
    fail "$name was written again"
  fi
done <"$work/first.txt"
echo "$done_first jobs in the first run, $((12 - done_first)) resumed; $(wc -l <"$work/have.txt") slices, each once"
