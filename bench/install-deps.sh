#!/usr/bin/env bash
# The benchmarks' dependencies: the shared install script's bench group.
exec "$(dirname "$0")/../scripts/install-deps.sh" bench
