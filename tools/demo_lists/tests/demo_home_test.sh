#!/usr/bin/env bash
# The demo as ./run starts it: a fresh home filled by the demo, started once
# headless. The advertisements, the casino and the phishing mail end in the
# spam folder and the rest stay in the Inbox; lists that exist are kept.
# Usage: demo_home_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Lists a user already has are never replaced.
mkdir -p "$work/own"
printf "the user's list" >"$work/own/email.dat"
"$build_dir/bin/pelorin-demo-lists" "$work/own"
[ "$(cat "$work/own/email.dat")" = "the user's list" ] || fail "an existing email.dat was replaced"
[ -s "$work/own/filter.dat" ] || fail "the missing filter.dat was not written"

home="$work/home"
unset DISPLAY WAYLAND_DISPLAY
"$source_dir/scripts/start-home" "$build_dir" "$home" --headless --quit-after 20 \
  >"$work/client.log" 2>&1 || { cat "$work/client.log" >&2; fail "the client failed"; }

store="$home/mail/개인 폴더"
count() { find "$1/cur" "$1/new" -type f 2>/dev/null | wc -l; }
subjects() { cat "$1"/cur/* "$1"/new/* 2>/dev/null | grep -a '^Subject:' | sort; }
spam=$(count "$store/[펠로린함]")
if [ "$spam" -ne 6 ]; then
  cat "$work/client.log" >&2
  echo "spam folder:" >&2
  subjects "$store/[펠로린함]" >&2
  fail "expected the 6 spam mails of the demo in the spam folder, found $spam"
fi
# Friends' mails stay where they came.
grep -lq 'seoyeon.kim@hanbit.example' "$store/받은 편지함"/cur/* "$store/받은 편지함"/new/* 2>/dev/null ||
  fail "a friend's mail left the Inbox"
! grep -lq 'royal-casino.example' "$store/받은 편지함"/cur/* "$store/받은 편지함"/new/* 2>/dev/null ||
  fail "the casino mail stayed in the Inbox"
echo "the demo's first start moved $spam spam mails to the spam folder"
