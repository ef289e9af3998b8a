# The checks of the whole-program tests: source it, then call check and
# contains; each failure sets fail=1, and the test ends with `exit $fail`.
fail=0
check() {  # check NAME EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then echo "FAIL: $1: expected '$2', got '$3'"; fail=1; else echo "ok: $1"; fi
}
contains() {  # contains NAME FILE TEXT
  if grep -qF -- "$3" "$2"; then echo "ok: $1"; else echo "FAIL: $1: '$3' not in output"; head -c 2000 "$2"; fail=1; fi
}
peak_kb() {  # peak_kb COMMAND...: runs it (output to out.txt) and prints its peak resident memory in kB, or none
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f '%M' -o rss.txt "$@" >out.txt 2>&1
    local rc=$?
    tail -n 1 rss.txt
    return $rc
  fi
  "$@" >out.txt 2>&1
  local rc=$?
  echo none
  return $rc
}
enter_work_dir() {  # a private folder for the test, removed at exit together
  # with the small tmpfs that full-disk cases mount at $work/small; the test
  # runs inside it
  work=$(mktemp -d)
  trap 'mountpoint -q "$work/small" 2>/dev/null && umount "$work/small"; rm -rf "$work"' EXIT
  cd "$work" || exit 1
}
