#!/bin/sh
# Runs the expression fuzzer: run.sh FUZZ_BINARY [SECONDS]
# New inputs go to a scratch corpus, seeded with the system's own texts.
set -e
here=$(cd "$(dirname "$0")" && pwd)
bin=$1
secs=${2:-300}
corpus=${TMPDIR:-/tmp}/fuzz_expr_corpus
mkdir -p "$corpus"
n=0
while IFS= read -r line; do
  n=$((n + 1))
  printf '%s' "$line" > "$corpus/seed$n"
done < "$here/seeds.txt"
exec "$bin" -max_total_time="$secs" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -dict="$here/expr.dict" "$corpus"
