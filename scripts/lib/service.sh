# shellcheck shell=bash
# Shell shared by the scripts that run the app against a local service; sourced, not run.
# Needs BUILD_DIR.

# Starts qelworld-server on a free loopback port with its test routes (loopback callers only),
# on the data folder $1, its output into the log $2; further arguments go to the service (such as
# --set bank.clientCredit=true for the debug menu's token options). Sets SERVICE_PID and
# SERVICE_URL; on failure prints why and returns 1.
qel_start_service() {
  local data="$1" log="$2"
  shift 2
  mkdir -p "$data"
  "$BUILD_DIR/server/qelworld-server" --port 0 --data "$data" --test-routes \
    --bundles "$BUILD_DIR/StreamingAssets" "$@" >"$log" 2>&1 &
  SERVICE_PID=$!
  SERVICE_URL=""
  for _ in $(seq 1 100); do
    SERVICE_URL="$(grep -o 'listening on [^ ]*' "$log" | head -1 | cut -d' ' -f3 || true)"
    [ -n "$SERVICE_URL" ] && return 0
    kill -0 "$SERVICE_PID" 2>/dev/null || { cat "$log" >&2; return 1; }
    sleep 0.1
  done
  kill "$SERVICE_PID" 2>/dev/null
  echo "the local service did not start" >&2
  return 1
}

# The size of a PNG from its header, as WxH.
qel_png_size() {
  local hex
  hex="$(od -An -tx1 -j16 -N8 "$1" | tr -d ' \n')"
  echo "$((16#${hex:0:8}))x$((16#${hex:8:8}))"
}
