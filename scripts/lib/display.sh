# Sourced by the scripts: makes DISPLAY name a usable X server with GLX, starting Xvfb if needed.

ensure_display() {
  if [ -n "${DISPLAY:-}" ] && glxinfo -B >/dev/null 2>&1; then return 0; fi
  # -displayfd lets the server pick a free display number itself, so parallel runs never collide.
  local fifo tries number
  fifo=$(mktemp -u /tmp/kestrix-xvfb-XXXXXX)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 +extension GLX -nolisten tcp -noreset 3>"$fifo" \
    >/tmp/kestrix-xvfb.log 2>&1 &
  KESTRIX_XVFB_PID=$!
  read -r -t 20 number <"$fifo" || true
  rm -f "$fifo"
  if [ -z "${number:-}" ]; then
    echo "Xvfb did not start (see /tmp/kestrix-xvfb.log)" >&2
    kill "$KESTRIX_XVFB_PID" 2>/dev/null || true
    return 1
  fi
  export DISPLAY=":$number"
  trap 'kill $KESTRIX_XVFB_PID 2>/dev/null || true' EXIT
  for tries in $(seq 1 100); do
    glxinfo -B >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "Xvfb on $DISPLAY offers no GLX" >&2
  return 1
}
