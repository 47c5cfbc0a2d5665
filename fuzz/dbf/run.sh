#!/bin/sh
# Runs the table parser fuzzer: run.sh FUZZ_BINARY [SECONDS]
# New inputs go to a scratch corpus; the peer tables seed it.
set -e
here=$(cd "$(dirname "$0")" && pwd)
bin=$1
secs=${2:-300}
corpus=${TMPDIR:-/tmp}/fuzz_dbf_corpus
mkdir -p "$corpus"
seeds="$here/../../tests/data/peer-ntx"
exec "$bin" -max_total_time="$secs" -max_len=65536 -timeout=10 "$corpus" $seeds
