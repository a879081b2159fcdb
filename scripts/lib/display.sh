# Sourced by the scripts: makes DISPLAY name a usable X server with GLX, starting Xvfb if needed.

ensure_display() {
  if [ -n "${DISPLAY:-}" ] && glxinfo -B >/dev/null 2>&1; then return 0; fi
  local n tries
  for n in $(seq 90 140); do
    [ -e "/tmp/.X${n}-lock" ] && continue
    Xvfb ":$n" -screen 0 1920x1080x24 +extension GLX -nolisten tcp >"/tmp/kestrix-xvfb-$n.log" 2>&1 &
    KESTRIX_XVFB_PID=$!
    export DISPLAY=":$n"
    for tries in $(seq 1 100); do
      if glxinfo -B >/dev/null 2>&1; then
        trap 'kill $KESTRIX_XVFB_PID 2>/dev/null || true' EXIT
        return 0
      fi
      kill -0 "$KESTRIX_XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill "$KESTRIX_XVFB_PID" 2>/dev/null || true
  done
  echo "no usable X display and Xvfb did not start" >&2
  return 1
}
