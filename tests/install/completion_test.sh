#!/usr/bin/env bash
# The generated completion offers what tamberlo-cli itself reports: every
# format name after --format (slice) and --to (convert), the commands, and
# each command's options.
# Usage: completion_test.sh TAMBERLO_CLI BASH_COMPLETION ZSH_COMPLETION
set -euo pipefail
cli=$1 bash_file=$2 zsh_file=$3
mapfile -t formats < <("$cli" --list-formats)
((${#formats[@]} > 0)) || { echo "tamberlo-cli --list-formats printed nothing"; exit 1; }
status=0
expect_words() { # what offered expected...
  local what=$1 offered=$2; shift 2
  for w in "$@"; do
    grep -qxF -- "$w" <<<"$offered" || { echo "$what: '$w' not offered; offered: ${offered//$'\n'/ }"; status=1; }
  done
}

# bash: call the completion function as bash would, print COMPREPLY.
bash_offers() {
  bash --norc --noprofile -c '
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    _tamberlo_cli
    printf "%s\n" "${COMPREPLY[@]}"' _ "$bash_file" "$@"
}
expect_words "bash: tamberlo-cli slice --format" "$(bash_offers tamberlo-cli slice a.png --format '')" "${formats[@]}"
expect_words "bash: tamberlo-cli convert a b --to" "$(bash_offers tamberlo-cli convert a b --to '')" "${formats[@]}"
expect_words "bash: tamberlo-cli slice --format p" "$(bash_offers tamberlo-cli slice --format p)" png ppm pgm pbm pcx pic
expect_words "bash: commands" "$(bash_offers tamberlo-cli '')" slice convert --help --version
expect_words "bash: slice options" "$(bash_offers tamberlo-cli slice a.png --)" --rows --row-height --cols --col-width --rotate --format --quality --out --jobs --quiet
expect_words "bash: convert options" "$(bash_offers tamberlo-cli convert --)" --to --quality --smoothing --plain
[ -z "$(bash_offers tamberlo-cli slice --rows '')" ] || { echo "bash: offered something after --rows"; status=1; }

# zsh: run the completion function with compadd, _files and _directories
# standing in for the completion system's, and print what it adds.
if command -v zsh >/dev/null; then
  zsh_offers() {
    zsh -f -c '
      file=$1; shift
      compadd() {
        if [[ $1 == -a ]]; then print -l -- ${(P)2}; else [[ $1 == -- ]] && shift; print -l -- "$@"; fi
      }
      _files() { print -- "<files>" }
      _directories() { print -- "<directories>" }
      words=("$@"); CURRENT=$#
      source "$file"' _ "$zsh_file" "$@"
  }
  expect_words "zsh: tamberlo-cli slice --format" "$(zsh_offers tamberlo-cli slice a.png --format '')" "${formats[@]}"
  expect_words "zsh: tamberlo-cli convert a b --to" "$(zsh_offers tamberlo-cli convert a b --to '')" "${formats[@]}"
  expect_words "zsh: commands" "$(zsh_offers tamberlo-cli '')" slice convert
  expect_words "zsh: slice options" "$(zsh_offers tamberlo-cli slice a.png --)" --rows --cols --format --out
  expect_words "zsh: --out" "$(zsh_offers tamberlo-cli slice a.png --out '')" "<directories>"
else
  echo "zsh is not installed: zsh completion not exercised"
fi
exit $status
