#!/usr/bin/env bash
# `make install` and `make uninstall` of a finished build, into $DESTDIR$PREFIX
# (PREFIX is the build's CMAKE_INSTALL_PREFIX, /usr/local, unless given;
# DESTDIR is empty unless given).
# Usage: install.sh install BUILD [RECORD]
#   install.sh uninstall BUILD [RECORD]
# install first stages the install in a temporary folder to learn what it
# will put where, notes in RECORD (BUILD/install_record.txt) every file and
# every folder that does not exist yet, then installs (cmake --install
# --strip). Notes from earlier installs to the same place stay: a second
# install creates no folder, yet the first one's folders are still ours.
# uninstall removes the noted files of $DESTDIR$PREFIX, then its noted folders
# that are now empty, deepest first, and forgets them. A folder that existed
# before the install, or that holds someone else's file, stays.
# RECORD lines: destination, "file" or "folder", absolute path, tab-separated.
case ${1:-} in -h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
set -euo pipefail
action=${1:-}
build=${2:-}
[ -n "$build" ] && [ "$action" = install -o "$action" = uninstall ] || {
  echo "usage: $0 install|uninstall BUILD [RECORD]" >&2
  exit 2
}
record=${3:-$build/install_record.txt}
prefix=${PREFIX:-$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt" 2>/dev/null)}
prefix=${prefix:-/usr/local}
destdir=${DESTDIR:-}
nl=$'\n'
tab=$'\t'
for name in prefix destdir; do
  case ${!name} in
    *"$nl"* | *"$tab"*) echo "$0: ${name^^} holds a line break or a tab, which the record cannot keep" >&2; exit 2 ;;
  esac
done
[ "${prefix#/}" != "$prefix" ] || { echo "$0: PREFIX must be an absolute path: $prefix" >&2; exit 2; }
# cmake reads DESTDIR relative to its own working folder: the record keeps
# absolute paths, the same ones.
[ -z "$destdir" ] || destdir=$(realpath -m -- "$destdir")
export DESTDIR=$destdir
dest=$(realpath -m -- "$destdir$prefix")

if [ "$action" = install ]; then
  stage=$(mktemp -d)
  notes=$(mktemp)
  trap 'rm -rf "$stage" "$notes"' EXIT
  if ! DESTDIR=$stage cmake --install "$build" --strip --prefix "$prefix" > "$stage.log" 2>&1; then
    cat "$stage.log" >&2
    rm -f "$stage.log"
    echo "$0: installing $build into a temporary folder failed" >&2
    exit 1
  fi
  rm -f "$stage.log"
  # DESTDIR and the folders above it that do not exist yet: the install makes them.
  missing=()
  dir=$destdir
  while [ -n "$dir" ] && [ "$dir" != / ] && [ ! -e "$dir" ] && [ ! -L "$dir" ]; do
    missing+=("$dir")
    dir=$(dirname -- "$dir")
  done
  for dir in "${missing[@]}"; do printf '%s\tfolder\t%s\n' "$dest" "$dir"; done > "$notes"
  (cd "$stage" && find . -mindepth 1 -printf '%y %P\n') | while read -r kind path; do
    target=$destdir/$path
    if [ "$kind" = d ]; then
      [ -e "$target" ] || [ -L "$target" ] || printf '%s\tfolder\t%s\n' "$dest" "$target"
    else
      printf '%s\tfile\t%s\n' "$dest" "$target"
    fi
  done >> "$notes"
  # Noted before installing, so that an install that stops half-way can be undone.
  [ -f "$record" ] && cat "$record" >> "$notes"
  sort -u "$notes" > "$record.new"
  mv -f "$record.new" "$record"
  # The record belongs to whoever owns the build folder, not to root under sudo.
  chown --reference="$build" "$record" 2>/dev/null || true
  cmake --install "$build" --strip --prefix "$prefix"
  exit 0
fi

mine() { [ -f "$record" ] && awk -F '\t' -v dest="$dest" -v kind="$1" '$1 == dest && $2 == kind { print $3 }' "$record"; }
if [ -z "$(mine file)$(mine folder)" ]; then
  echo "$0: nothing installed from $build into $dest is on record (in $record)" >&2
  exit 1
fi
mine file | while IFS= read -r path; do
  if [ -e "$path" ] || [ -L "$path" ]; then
    rm -f -- "$path" && echo "removed $path" || echo "could not remove $path"
  fi
done
# Children sort after their parent: reversed, each folder comes before the one holding it.
mine folder | LC_ALL=C sort -r | while IFS= read -r path; do
  [ -d "$path" ] || continue
  if [ -z "$(ls -A -- "$path")" ]; then
    rmdir -- "$path" && echo "removed $path/" || echo "could not remove $path/"
  else
    echo "left $path/: it holds files that are not ours"
  fi
done
awk -F '\t' -v dest="$dest" '$1 != dest' "$record" > "$record.new"
if [ -s "$record.new" ]; then mv -f "$record.new" "$record"; else rm -f "$record.new" "$record"; fi
