#!/bin/sh
# Every text the desktop tool shows has its English translation: lupdate
# reads the sources and forms into a copy of the English .ts file, and no
# message may be left unfinished (a text added without its English) or
# differ from the file kept in the repository (a translation kept for a
# text that is gone).
# Usage: translations_complete.sh LUPDATE SOURCE_DIR TS_FILE
set -eu
lupdate=$1 sources=$2 ts=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$ts" "$work/copy.ts"
"$lupdate" -silent -no-obsolete -locations none "$sources" -ts "$work/copy.ts"
if grep -n -B2 'type="unfinished"' "$work/copy.ts"; then
  echo "texts above have no English translation in $ts" >&2
  exit 1
fi
if ! diff -u "$ts" "$work/copy.ts"; then
  echo "$ts differs from what lupdate makes of the sources (see above)" >&2
  exit 1
fi
